#include "app/Program.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <spdlog/spdlog.h>

#include "app/ContentTypes.h"
#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/di/ProjectContext.h"
#include "engine/loop/Engine.h"

#ifndef RAILSKETCH_CONTENT_DIR
#define RAILSKETCH_CONTENT_DIR "content"
#endif

namespace railsketch {
namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

}  // namespace

int RunProgram(const ProgramOptions& options) {
  const std::filesystem::path contentDir =
      std::filesystem::path(options.contentDir.empty() ? RAILSKETCH_CONTENT_DIR : options.contentDir);

  const std::filesystem::path prefsPath =
      options.prefsPath.empty() ? engine::Preferences::DefaultPath() : std::filesystem::path(options.prefsPath);
  // The log goes beside the preferences, so a bug report can bring both.
  engine::InitLogging(options.logLevel, prefsPath.parent_path() / "railsketch.log");
  engine::Preferences preferences(prefsPath);
  engine::Preferences::SetCurrent(&preferences);
  struct Uninstall {
    ~Uninstall() { engine::Preferences::SetCurrent(nullptr); }
  } uninstall;
  // Declared before the engine, so the application level outlives every scene's composition.
  struct EndProject {
    ~EndProject() { engine::di::ProjectContext::Reset(); }
  } endProject;
  engine::EngineOptions engineOptions;
  engineOptions.seed = options.seed;
  engineOptions.audioDevice = !options.headless;
  engine::Engine engine(engineOptions);

  engine::Resources::SetRoot(contentDir);
  RegisterContentTypes();
  engine.scenes().setBuilder(engine::content::SceneReader::BuildScene);
  ApplySceneList(engine.scenes());

  // The application-level composition; its installers arrive with the game's start-up.
  engine::di::ProjectContext::Start({});
  try {
    engine.scenes().loadScene(options.scene);
  } catch (const engine::content::ContentError& e) {
    std::fprintf(stderr, "railsketch: cannot load content: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "railsketch: cannot start: %s\n", e.what());
    return 2;
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (int frame = 0; !g_stop && (options.frames == 0 || frame < options.frames); ++frame) {
    if (options.headless) {
      engine.runFrame();
      continue;
    }
    // Until the window arrives, a windowed run paces itself to the wall clock.
    const auto next = last + std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
    const auto now = Clock::now();
    engine.runFrame(std::chrono::duration<double>(now - last).count());
    last = now;
  }
  engine.runtime().sendApplicationQuit();
  // Whatever was set and not yet flushed survives a normal exit.
  preferences.Save();
  spdlog::info("ran {} frames", engine.time().frameCount());
  return 0;
}

}  // namespace railsketch
