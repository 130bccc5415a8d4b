#include "app/Program.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "app/ApplicationComposition.h"
#include "app/Autoplayer.h"
#include "app/ContentCheck.h"
#include "app/ContentTypes.h"
#include "app/FatalError.h"
#include "app/GameScenePresenter.h"
#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/di/ProjectContext.h"
#include "engine/platform/Window.h"
#include "stages/StageProgressInfoRepository.h"
#include "stages/StageService.h"
#include "engine/loop/Engine.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"

#ifndef RAILSKETCH_CONTENT_DIR
#define RAILSKETCH_CONTENT_DIR "content"
#endif

namespace railsketch {
namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

}  // namespace

bool ParseSafeArea(const std::string& text, engine::Rect& out) {
  std::istringstream in(text);
  float v[4];
  char comma = 0;
  for (int i = 0; i < 4; ++i) {
    if (!(in >> v[i])) return false;
    if (i < 3 && (!(in >> comma) || comma != ',')) return false;
  }
  in >> std::ws;
  if (!in.eof() || v[0] < 0 || v[1] < 0 || v[2] <= 0 || v[3] <= 0) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

int RunProgram(const ProgramOptions& options) {
  if (options.headless && !options.screenshotPath.empty()) {
    std::fprintf(stderr,
                 "railsketch: --screenshot needs the window; it cannot be used with --headless\n");
    return 2;
  }
  const std::filesystem::path contentDir =
      std::filesystem::path(options.contentDir.empty() ? RAILSKETCH_CONTENT_DIR : options.contentDir);

  if (options.checkContent) {
    engine::InitLogging(options.logLevel, {});
    engine::Resources::SetRoot(contentDir);
    RegisterContentTypes();
    return RunContentCheck(std::cout);
  }

  const std::filesystem::path prefsPath =
      options.prefsPath.empty() ? engine::Preferences::DefaultPath() : std::filesystem::path(options.prefsPath);
  // The log goes beside the preferences, so a bug report can bring both.
  engine::InitLogging(options.logLevel, prefsPath.parent_path() / "railsketch.log");
  // Every content file and stage scene is checked before anything starts (a fraction of a
  // second): a broken stage would otherwise surface only when play reaches it.
  engine::Resources::SetRoot(contentDir);
  if (const std::vector<std::string> problems = CheckContent(); !problems.empty()) {
    for (const std::string& problem : problems)
      std::fprintf(stderr, "railsketch: cannot load content: %s\n", problem.c_str());
    return 2;
  }
  ClearFatalError();
  engine::Preferences preferences(prefsPath);
  engine::Preferences::SetCurrent(&preferences);
  struct Uninstall {
    ~Uninstall() { engine::Preferences::SetCurrent(nullptr); }
  } uninstall;
  // Declared before the engine, so the application level outlives every scene's composition.
  struct EndApplication {
    ~EndApplication() { StopApplication(); }
  } endApplication;
  engine::EngineOptions engineOptions;
  engineOptions.seed = options.seed;
  engineOptions.audioDevice = !options.headless && !options.mute;
  engineOptions.video.window = !options.headless;
  engineOptions.video.width = options.screenWidth;
  engineOptions.video.height = options.screenHeight;
  engineOptions.video.safeArea = options.safeArea;
  std::unique_ptr<engine::Engine> enginePtr;
  try {
    enginePtr = std::make_unique<engine::Engine>(engineOptions);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "railsketch: cannot open the window: %s\n", e.what());
    return 2;
  }
  engine::Engine& engine = *enginePtr;

  engine::Resources::SetRoot(contentDir);
  RegisterContentTypes();
  engine.scenes().setBuilder(engine::content::SceneReader::BuildScene);
  ApplySceneList(engine.scenes());

  try {
    StartApplication();
    if (options.resetProgress) StageProgressInfoRepository::GetOrCreate()->Reset();
    if (options.stage > 0) {
      auto* stages = engine::di::ProjectContext::InstanceContainer()->Resolve<StageService>();
      if (!stages->OverrideNextRestore(IndexInfo(0, 0, options.stage - 1))) {
        std::fprintf(stderr, "railsketch: --stage %d: the stage catalogue has no such stage\n",
                     options.stage);
        return 2;
      }
    }
    engine.scenes().loadScene(options.scene);
  } catch (const engine::content::ContentError& e) {
    std::fprintf(stderr, "railsketch: cannot load content: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "railsketch: cannot start: %s\n", e.what());
    return 2;
  }
  if (engine::platform::Window* window = engine.render().window())
    window->setVSync(engine.time().vSyncCount() > 0);

  // The built-in player, and one line per finished play.
  std::unique_ptr<Autoplayer> autoplayer;
  int finished = 0, failed = 0;
  if (options.autoplay) {
    autoplayer = std::make_unique<Autoplayer>(engine);
    autoplayer->onStageFinished = [&](const AutoplayStageResult& result) {
      ++finished;
      if (!result.cleared) ++failed;
      std::printf("stage %d: %s in %d frames\n", result.stage,
                  result.cleared ? "cleared" : "failed", result.frames);
      std::fflush(stdout);
    };
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  const bool screenshot = !options.screenshotPath.empty();
  const int frames = screenshot && options.frames == 0 ? kScreenshotFrames : options.frames;
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (int frame = 0;
       !g_stop && !engine.render().quitRequested() && (frames == 0 || frame < frames) &&
       !FatalError() && (options.stages == 0 || finished < options.stages);
       ++frame) {
    if (autoplayer) autoplayer->BeforeFrame();
    if (screenshot && frame == frames - 1) engine.render().requestCapture();
    if (options.headless || options.fixedStep) {
      engine.runFrame(options.frameTime);
      continue;
    }
    // A window run follows the wall clock at the target frame rate.
    const int fps = engine.time().targetFrameRate() > 0 ? engine.time().targetFrameRate() : 60;
    const auto next = last + std::chrono::microseconds(1000000 / fps);
    std::this_thread::sleep_until(next);
    const auto now = Clock::now();
    engine.runFrame(std::chrono::duration<double>(now - last).count());
    last = now;
  }
  // Closing the window has already sent the quit notification.
  if (!engine.render().quitRequested()) engine.runtime().sendApplicationQuit();
  // Whatever was set and not yet flushed survives a normal exit.
  preferences.Save();
  if (const std::optional<std::string>& fatal = FatalError()) {
    std::fprintf(stderr, "railsketch: cannot go on: %s\n", fatal->c_str());
    return 2;
  }
  spdlog::info("ran {} frames", engine.time().frameCount());
  if (screenshot) {
    std::string error;
    if (!engine::render::WritePng(engine.render().capture(), options.screenshotPath, &error)) {
      std::fprintf(stderr, "railsketch: %s\n", error.c_str());
      return 1;
    }
    spdlog::info("screenshot written to {}", options.screenshotPath);
  }
  return failed > 0 ? 3 : 0;
}

}  // namespace railsketch
