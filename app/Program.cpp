#include "app/Program.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "Managers/AudioManager/AudioManager.h"
#include "app/ApplicationComposition.h"
#include "app/Autoplayer.h"
#include "app/ContentCheck.h"
#include "app/ContentTypes.h"
#include "app/CrashBundle.h"
#include "app/FatalError.h"
#include "app/GameScenePresenter.h"
#include "app/Replay.h"
#include "app/StateDigest.h"
#include "engine/assembly/Engine.h"
#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/di/ProjectContext.h"
#include "engine/platform/Window.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "stages/StageProgressInfoRepository.h"
#include "stages/StageService.h"

#ifndef RAILSKETCH_CONTENT_DIR
#define RAILSKETCH_CONTENT_DIR "content"
#endif

namespace railsketch {
namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

bool NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] != '\0';
}

}  // namespace

std::filesystem::path DefaultPrefsPath(bool autoplay) {
  const std::filesystem::path player = engine::Preferences::DefaultPath();
  return autoplay ? player.parent_path() / "autoplay-preferences.json" : player;
}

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

int RunProgram(const ProgramOptions& given) {
  // A replay takes the recorded options, and a save of its own unless --prefs names one.
  ProgramOptions options = given;
  std::optional<Replay> replay;
  std::optional<ReplaySaveDir> replaySave;
  if (!given.replayPath.empty()) {
    try {
      replay = ReadReplay(given.replayPath);
      ApplySettings(replay->settings, options);
      if (options.prefsPath.empty()) options.prefsPath = replaySave.emplace().File().string();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "railsketch: --replay: %s\n", e.what());
      return kExitSetUp;
    }
  }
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

  // Without a display SDL quietly falls back to its offscreen driver: the game would run
  // with no window to see, forever. Offscreen rendering is for those who ask for it.
  if (!options.headless && !NonEmptyEnv("SDL_VIDEODRIVER") && !NonEmptyEnv("DISPLAY") &&
      !NonEmptyEnv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr,
                 "no display found: use --headless, or SDL_VIDEODRIVER=offscreen for offscreen "
                 "rendering\n");
    return kExitSetUp;
  }
  // Absolute, so that the lock, the temporary files and the log of "--prefs p.json" have a
  // folder too.
  std::error_code absoluteError;
  const std::filesystem::path prefsPath = std::filesystem::absolute(
      options.prefsPath.empty() ? DefaultPrefsPath(options.autoplay)
                                : std::filesystem::path(options.prefsPath),
      absoluteError);
  // Refused before anything is created or moved: a typo such as --prefs ~/Documents must
  // not touch that folder.
  {
    std::error_code ec;
    const auto status = std::filesystem::status(prefsPath, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
      std::fprintf(stderr, "railsketch: the save %s is not a regular file; give --prefs a file\n",
                   prefsPath.string().c_str());
      return kExitSave;
    }
  }
  // One instance per save, for the life of the process: a second one would read progress
  // the first is about to change and write its stale copy back at exit.
  std::unique_ptr<engine::SaveLock> saveLock;
  std::string lockError;
  switch (engine::SaveLock::TryAcquire(prefsPath, saveLock, lockError)) {
    case engine::SaveLock::Result::Acquired:
      break;
    case engine::SaveLock::Result::InUse:
      std::fprintf(stderr, "railsketch: %s; close it first or give another --prefs\n",
                   lockError.c_str());
      return kExitSave;
    case engine::SaveLock::Result::Failed:
      std::fprintf(stderr, "railsketch: cannot use the save: %s\n", lockError.c_str());
      return kExitSave;
  }
  // The log goes beside the preferences, so a bug report can bring both.
  engine::InitLogging(options.logLevel, prefsPath.parent_path() / "railsketch.log");
  engine::Preferences::RemoveStaleTemporaries(prefsPath);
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
  // Every run records itself: --record writes it out, a crash bundle holds it so far.
  ReplaySettings recorded;
  try {
    recorded = BeginRecording(options, contentDir.string(), replay ? &*replay : nullptr, preferences);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "railsketch: RAILSKETCH_DEBUG_FAULT: %s\n", e.what());
    return kExitSetUp;
  }
  std::optional<InjectedFault> fault;
  if (recorded.faultFrame >= 0) fault = InjectedFault{recorded.faultFrame, recorded.faultKind};
  ReplayRecorder recorder(FormatHeader(recorded));
  CrashBundle crashBundle(CrashBundlePath(prefsPath.parent_path()), recorder);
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
  engine.loop().addHook(engine::FrameLoop::Phase::Input,
                        [&] { recorder.Pointer(engine.input().frame()); });
  if (fault)
    engine.loop().addHook(engine::FrameLoop::Phase::Update, [&] {
      if (recorder.CurrentFrame() == fault->frame) RaiseInjectedFault(*fault);
    });
  std::optional<ReplayPlayer> player;
  if (replay) {
    engine.input().setReplaying(true);
    player.emplace(*replay);
  }

  engine::Resources::SetRoot(contentDir);
  RegisterContentTypes();
  engine.scenes().setBuilder(engine::content::SceneReader::BuildScene);
  ApplySceneList(engine.scenes());

  try {
    StartApplication();
    // --mute opens no device; the channels are muted as well, so nothing could be heard.
    if (options.mute)
      if (Velunor::AudioManager* audio = Velunor::AudioManager::Instance()) audio->SetMute(true);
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
    autoplayer->reckless = options.reckless;
    autoplayer->onStageFinished = [&](const AutoplayStageResult& result) {
      ++finished;
      if (!result.cleared) ++failed;
      std::printf("stage %d: %s in %d frames, route %.0f, crossings %d, waited %d frames",
                  result.stage, result.cleared ? "cleared" : "failed", result.frames,
                  result.routeLength, result.crossings, result.waitedFrames);
      if (result.smallestMargin >= 0)
        std::printf(", margin %.2f s\n", result.smallestMargin);
      else
        std::printf(", margin -\n");
      std::fflush(stdout);
    };
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  const bool screenshot = !options.screenshotPath.empty();
  // A replay runs the recorded frames; --frames may stop it earlier.
  const int frames = replay ? (given.frames > 0 ? std::min(given.frames, replay->FramesToRun())
                                                : replay->FramesToRun())
                   : screenshot && options.frames == 0 ? kScreenshotFrames : options.frames;
  // An error escaping a frame ends the run with a crash bundle.
  int ran = 0;
  bool crashed = false;
  auto runFrame = [&](double delta) {
    recorder.BeginFrame(ran, delta);
    try {
      engine.runFrame(delta);
      ++ran;
    } catch (const std::exception& e) {
      crashed = true;
      if (replaySave) replaySave->Keep();
      crashBundle.Write(std::string("unhandled error: ") + e.what());
    } catch (...) {
      crashed = true;
      if (replaySave) replaySave->Keep();
      crashBundle.Write("unhandled error of an unknown type");
    }
  };
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (int frame = 0;
       !g_stop && !crashed && !engine.render().quitRequested() &&
       ((frames == 0 && !replay) || frame < frames) && !FatalError() &&
       (options.stages == 0 || finished < options.stages);
       ++frame) {
    if (autoplayer) autoplayer->BeforeFrame();
    if (screenshot && frame == frames - 1) engine.render().requestCapture();
    if (player) {
      runFrame(player->BeforeFrame(frame, engine.input()));
      continue;
    }
    if (options.headless || options.fixedStep) {
      runFrame(options.frameTime);
      continue;
    }
    // A window run follows the wall clock at the target frame rate.
    const int fps = engine.time().targetFrameRate() > 0 ? engine.time().targetFrameRate() : 60;
    const auto next = last + std::chrono::microseconds(1000000 / fps);
    std::this_thread::sleep_until(next);
    const auto now = Clock::now();
    runFrame(std::chrono::duration<double>(now - last).count());
    last = now;
  }
  if (crashed) return kExitCrashed;
  // Closing the window has already sent the quit notification.
  if (!engine.render().quitRequested()) engine.runtime().sendApplicationQuit();
  // Whatever was set and not yet flushed survives a normal exit.
  preferences.Save();
  if (const std::optional<std::string>& fatal = FatalError()) {
    std::fprintf(stderr, "railsketch: cannot go on: %s\n", fatal->c_str());
    return 2;
  }
  spdlog::info("ran {} frames", engine.time().frameCount());
  const StateDigest digest = DigestState(engine);
  if (spdlog::should_log(spdlog::level::debug)) {
    std::istringstream lines(digest.text);
    for (std::string line; std::getline(lines, line);) spdlog::debug("state digest input: {}", line);
  }
  std::printf("state digest: %s\n", digest.Hex().c_str());
  std::fflush(stdout);
  if (!options.recordPath.empty()) {
    recorder.End(ran);
    std::string error;
    if (!recorder.WriteTo(options.recordPath, &error)) {
      std::fprintf(stderr, "railsketch: --record: %s\n", error.c_str());
      return 1;
    }
    spdlog::info("recording written to {}", options.recordPath);
  }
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
