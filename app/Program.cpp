#include "app/Program.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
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
#include "engine/content/SceneReader.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/di/ProjectContext.h"
#include "engine/loop/FramePacer.h"
#include "engine/platform/BrowserStorage.h"
#include "engine/platform/FrameDriver.h"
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

namespace fs = std::filesystem;

// The signal that asked the run to stop (SIGINT, SIGTERM), or 0. The handler only sets it;
// the frame loop reads it and ends the run as a normal exit does, preferences saved.
// Lock-free, so a signal delivered on any thread may set it.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
void OnStopSignal(int signal) { g_stopSignal.store(signal); }

// The stop handlers for one run; the destructor puts back what was there.
class StopSignals {
 public:
  StopSignals() {
    g_stopSignal.store(0);
    previousInt_ = std::signal(SIGINT, OnStopSignal);
    previousTerm_ = std::signal(SIGTERM, OnStopSignal);
  }
  ~StopSignals() {
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  void (*previousInt_)(int) = SIG_DFL;
  void (*previousTerm_)(int) = SIG_DFL;
};

bool NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] != '\0';
}

// A replay takes the recorded options, and a save of its own unless --prefs names one.
std::optional<int> TakeReplay(const ProgramOptions& given, ProgramOptions& options,
                              std::optional<Replay>& replay,
                              std::optional<ReplaySaveDir>& replaySave) {
  if (given.replayPath.empty()) return std::nullopt;
  try {
    replay = ReadReplay(given.replayPath);
    ApplySettings(replay->settings, options);
    if (options.prefsPath.empty()) options.prefsPath = replaySave.emplace().File().string();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "railsketch: --replay: %s\n", e.what());
    return kExitSetUp;
  }
  return std::nullopt;
}

int CheckContentOnly(const ProgramOptions& options, const fs::path& contentDir) {
  engine::InitLogging(options.logLevel, {});
  RegisterContentTypes();
  return RunContentCheck(std::cout, contentDir);
}

// Combinations that cannot run, refused before anything is made.
std::optional<int> RefuseRunMode(const ProgramOptions& options) {
  if (options.headless && !options.screenshotPath.empty()) {
    std::fprintf(stderr,
                 "railsketch: --screenshot needs the window; it cannot be used with --headless\n");
    return kExitSetUp;
  }
  // Without a display SDL quietly falls back to its offscreen driver: the game would run
  // with no window to see, forever. Offscreen rendering is for those who ask for it.
  if (!options.headless && !options.checkContent && !NonEmptyEnv("SDL_VIDEODRIVER") &&
      !NonEmptyEnv("DISPLAY") && !NonEmptyEnv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr,
                 "no display found: use --headless, or SDL_VIDEODRIVER=offscreen for offscreen "
                 "rendering\n");
    return kExitSetUp;
  }
  return std::nullopt;
}

// Finds the save and takes its lock for the life of the process: a second instance would
// read progress the first is about to change and write its stale copy back at exit.
std::optional<int> OpenSave(const ProgramOptions& options, fs::path& prefsPath,
                            std::unique_ptr<engine::SaveLock>& saveLock) {
  // Absolute, so that the lock, the temporary files and the log of "--prefs p.json" have a
  // folder too.
  std::error_code absoluteError;
  prefsPath = fs::absolute(
      options.prefsPath.empty() ? DefaultPrefsPath(options.autoplay) : fs::path(options.prefsPath),
      absoluteError);
  // In a browser the folder lives in memory: what the browser stored for it comes back first,
  // and later saves are stored as they are made (nothing to do on the desktop).
  engine::platform::KeepFolderInBrowserStorage(prefsPath.parent_path());
  // Refused before anything is created or moved: a typo such as --prefs ~/Documents must
  // not touch that folder.
  std::error_code ec;
  const auto status = fs::status(prefsPath, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    std::fprintf(stderr, "railsketch: the save %s is not a regular file; give --prefs a file\n",
                 prefsPath.string().c_str());
    return kExitSave;
  }
  std::string lockError;
  switch (engine::SaveLock::TryAcquire(prefsPath, saveLock, lockError)) {
    case engine::SaveLock::Result::Acquired:
      return std::nullopt;
    case engine::SaveLock::Result::InUse:
      std::fprintf(stderr, "railsketch: %s; close it first or give another --prefs\n",
                   lockError.c_str());
      return kExitSave;
    case engine::SaveLock::Result::Failed:
      break;
  }
  std::fprintf(stderr, "railsketch: cannot use the save: %s\n", lockError.c_str());
  return kExitSave;
}

// The log beside the preferences (a bug report can bring both), and every content file
// and stage scene checked before anything starts (a fraction of a second): a broken stage
// would otherwise surface only when play reaches it.
std::optional<int> PrepareContent(const ProgramOptions& options, const fs::path& prefsPath,
                                  const fs::path& contentDir) {
  engine::InitLogging(options.logLevel, prefsPath.parent_path() / "railsketch.log");
  engine::Preferences::RemoveStaleTemporaries(prefsPath);
  const std::vector<std::string> problems = CheckContent(contentDir);
  if (problems.empty()) return std::nullopt;
  for (const std::string& problem : problems)
    std::fprintf(stderr, "railsketch: cannot load content: %s\n", problem.c_str());
  return kExitSetUp;
}

std::unique_ptr<engine::Engine> OpenEngine(const ProgramOptions& options,
                                           const fs::path& contentDir) {
  engine::EngineOptions engineOptions;
  engineOptions.contentRoot = contentDir;
  engineOptions.seed = options.seed;
  engineOptions.audioDevice = !options.headless && !options.mute;
  engineOptions.video.window = !options.headless;
  engineOptions.video.width = options.screenWidth;
  engineOptions.video.height = options.screenHeight;
  engineOptions.video.safeArea = options.safeArea;
  try {
    return std::make_unique<engine::Engine>(engineOptions);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "railsketch: cannot open the window: %s\n", e.what());
    return nullptr;
  }
}

// Every frame's pointer goes into the recording; an injected fault fires at its frame.
void AddRunHooks(engine::Engine& engine, ReplayRecorder& recorder,
                 const std::optional<InjectedFault>& fault) {
  engine.loop().addHook(engine::FrameLoop::Phase::Input,
                        [&] { recorder.Pointer(engine.input().frame()); });
  if (fault)
    engine.loop().addHook(engine::FrameLoop::Phase::Update, [&engine, &recorder, fault = *fault] {
      if (recorder.CurrentFrame() == fault.frame) RaiseInjectedFault(engine.context(), fault);
    });
}

// The application level, the options that act on it, and the first scene.
std::optional<int> StartGame(engine::Engine& engine, const ProgramOptions& options) {
  RegisterContentTypes();
  engine.scenes().setBuilder(engine::content::SceneReader::BuildScene);
  ApplySceneList(engine.scenes());
  try {
    StartApplication(engine.context());
    // --mute opens no device; the channels are muted as well, so nothing could be heard.
    if (options.mute)
      if (Velunor::AudioManager* audio = Velunor::AudioManager::Instance()) audio->SetMute(true);
    if (options.resetProgress)
      StageProgressInfoRepository::GetOrCreate(engine.context().preferences())->Reset();
    if (options.stage > 0) {
      auto* stages = engine::di::ProjectContext::InstanceContainer()->Resolve<StageService>();
      if (!stages->OverrideNextRestore(IndexInfo(0, 0, options.stage - 1))) {
        std::fprintf(stderr, "railsketch: --stage %d: the stage catalogue has no such stage\n",
                     options.stage);
        return kExitSetUp;
      }
    }
    engine.scenes().loadScene(options.scene);
  } catch (const engine::content::ContentError& e) {
    std::fprintf(stderr, "railsketch: cannot load content: %s\n", e.what());
    return kExitSetUp;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "railsketch: cannot start: %s\n", e.what());
    return kExitSetUp;
  }
  if (engine::platform::Window* window = engine.render().window())
    window->setVSync(engine.time().vSyncCount() > 0);
  return std::nullopt;
}

struct PlayTally {
  int finished = 0;
  int failed = 0;
};

// The built-in player, printing one line per finished play.
std::unique_ptr<Autoplayer> MakeAutoplayer(engine::Engine& engine, const ProgramOptions& options,
                                           PlayTally& tally) {
  auto autoplayer = std::make_unique<Autoplayer>(engine);
  autoplayer->reckless = options.reckless;
  autoplayer->onStageFinished = [&tally](const AutoplayStageResult& result) {
    ++tally.finished;
    if (!result.cleared) ++tally.failed;
    std::printf("stage %d: %s in %d frames, route %.0f, crossings %d, waited %d frames",
                result.stage, result.cleared ? "cleared" : "failed", result.frames,
                result.routeLength, result.crossings, result.waitedFrames);
    if (result.smallestMargin >= 0)
      std::printf(", margin %.2f s\n", result.smallestMargin);
    else
      std::printf(", margin -\n");
    std::fflush(stdout);
  };
  return autoplayer;
}

// A replay runs the recorded frames (--frames may stop it earlier); a screenshot run its
// default count unless --frames says; 0 runs until closed.
int FramesToRun(const ProgramOptions& given, const ProgramOptions& options,
                const std::optional<Replay>& replay) {
  if (replay)
    return given.frames > 0 ? std::min(given.frames, replay->FramesToRun()) : replay->FramesToRun();
  return !options.screenshotPath.empty() && options.frames == 0 ? kScreenshotFrames
                                                                : options.frames;
}

// What the frame loop and the end of the run work with.
struct Play {
  const ProgramOptions& options;
  engine::Engine& engine;
  ReplayRecorder& recorder;
  CrashBundle& crashBundle;
  std::optional<ReplaySaveDir>& replaySave;
  ReplayPlayer* player;    // a replay's input, or none
  Autoplayer* autoplayer;  // the built-in player, or none
  const PlayTally& tally;
  int frames;  // 0: until stopped
  int ran = 0;
  bool crashed = false;
  int frame = 0;  // the next frame's number
  engine::FramePacer pacer{};  // a window run's wall-clock frames
};

// An error escaping a frame (the engine's own facilities: user code has its own boundary)
// ends the run with a crash bundle.
void RunOneFrame(Play& play, double delta) {
  play.recorder.BeginFrame(play.ran, delta);
  std::string reason;
  try {
    play.engine.runFrame(delta);
    ++play.ran;
    return;
  } catch (const std::exception& e) {
    reason = std::string("unhandled error: ") + e.what();
  } catch (...) {
    reason = "unhandled error of an unknown type";
  }
  play.crashed = true;
  if (play.replaySave) play.replaySave->Keep();
  play.crashBundle.Write(reason);
}

bool KeepsRunning(const Play& play, int frame) {
  const ProgramOptions& options = play.options;
  return g_stopSignal.load() == 0 && !play.crashed && !play.engine.render().quitRequested() &&
         ((play.frames == 0 && !play.player) || frame < play.frames) && !FatalError() &&
         (options.stages == 0 || play.tally.finished < options.stages);
}

// Runs the next frame; false once the run is over (no frame runs then).
bool RunNextFrame(Play& play) {
  const ProgramOptions& options = play.options;
  const int frame = play.frame;
  if (!KeepsRunning(play, frame)) {
    if (const int signal = g_stopSignal.load())
      spdlog::info("stopping at frame {}: {} received", play.ran,
                   signal == SIGINT ? "SIGINT" : "SIGTERM");
    return false;
  }
  ++play.frame;
  if (play.autoplayer) play.autoplayer->BeforeFrame();
  if (!options.screenshotPath.empty() && frame == play.frames - 1)
    play.engine.render().requestCapture();
  if (play.player) {
    RunOneFrame(play, play.player->BeforeFrame(frame, play.engine.input()));
    return true;
  }
  if (options.headless || options.fixedStep) {
    RunOneFrame(play, options.frameTime);
    return true;
  }
  // A window run follows the wall clock: paced by the swap where vertical sync holds or by
  // the host that calls every frame at the display's rate (a browser), by sleeping to the
  // target frame rate elsewhere.
  const engine::platform::Window* window = play.engine.render().window();
  const bool paced =
      engine::platform::HostPacesFrames() || (window != nullptr && window->vSyncActive());
  const double delta =
      play.pacer.beginFrame(paced, play.engine.time().targetFrameRate(),
                            window != nullptr ? window->displayRefreshRate() : 0);
  RunOneFrame(play, delta);
  return true;
}

// The digest, the recording and the screenshot a run was asked for.
int WriteResults(Play& play) {
  engine::Engine& engine = play.engine;
  spdlog::info("ran {} frames", engine.time().frameCount());
  const StateDigest digest = DigestState(engine);
  if (spdlog::should_log(spdlog::level::debug)) {
    std::istringstream lines(digest.text);
    for (std::string line; std::getline(lines, line);)
      spdlog::debug("state digest input: {}", line);
  }
  std::printf("state digest: %s\n", digest.Hex().c_str());
  std::fflush(stdout);
  std::string error;
  if (!play.options.recordPath.empty()) {
    play.recorder.End(play.ran);
    if (!play.recorder.WriteTo(play.options.recordPath, &error)) {
      std::fprintf(stderr, "railsketch: --record: %s\n", error.c_str());
      return kExitCheckFailed;
    }
    spdlog::info("recording written to {}", play.options.recordPath);
  }
  if (!play.options.screenshotPath.empty()) {
    if (!engine::render::WritePng(engine.render().capture(), play.options.screenshotPath, &error)) {
      std::fprintf(stderr, "railsketch: %s\n", error.c_str());
      return kExitCheckFailed;
    }
    spdlog::info("screenshot written to {}", play.options.screenshotPath);
  }
  return play.tally.failed > 0 ? kExitPlayFailed : kExitOk;
}

// Every way out of the frame loop saves the preferences: the loop's end, a closed window, a
// stop signal, a fatal error, and a crash (its bundle is written first).
int FinishRun(Play& play, engine::Preferences& preferences) {
  // Written only when something changed: a run that changed nothing leaves the file as it
  // was (and spends no fsync at exit).
  if (play.crashed) {
    preferences.SaveIfChanged();
    return kExitCrashed;
  }
  // Closing the window has already sent the quit notification.
  if (!play.engine.render().quitRequested()) play.engine.runtime().sendApplicationQuit();
  // Whatever was set and not yet flushed survives.
  preferences.SaveIfChanged();
  if (const std::optional<std::string>& fatal = FatalError()) {
    std::fprintf(stderr, "railsketch: cannot go on: %s\n", fatal->c_str());
    return kExitSetUp;
  }
  if (const size_t caught = engine::CaughtErrorCount())
    spdlog::warn("{} error(s) in game code were caught and logged during the run", caught);
  return WriteResults(play);
}

// The application level ends after every scene's composition (it is made before the engine).
struct EndApplication {
  ~EndApplication() { StopApplication(); }
};

// Everything a run holds, in the order it is made (and unmade in reverse): it outlives the
// frames, which a browser calls after RunProgram has returned to the page.
struct Run {
  ProgramOptions options;
  std::optional<Replay> replay;
  std::optional<ReplaySaveDir> replaySave;
  fs::path contentDir;
  fs::path prefsPath;
  std::unique_ptr<engine::SaveLock> saveLock;
  // Outlives the engine and the application level, which keep using it as they go.
  std::optional<engine::Preferences> preferences;
  // From here a stop signal ends the run through FinishRun, which saves.
  std::optional<StopSignals> stopSignals;
  ReplaySettings recorded;
  std::optional<InjectedFault> fault;
  std::optional<ReplayRecorder> recorder;
  std::optional<CrashBundle> crashBundle;
  std::optional<EndApplication> endApplication;
  std::unique_ptr<engine::Engine> engine;
  std::optional<ReplayPlayer> player;
  PlayTally tally;
  std::unique_ptr<Autoplayer> autoplayer;
  std::optional<Play> play;
};

// Sets the run up to its first frame; the exit code if it cannot start.
std::optional<int> OpenRun(const ProgramOptions& given, Run& run) {
  ProgramOptions& options = run.options;
  options = given;
  std::optional<Replay>& replay = run.replay;
  std::optional<ReplaySaveDir>& replaySave = run.replaySave;
  if (const auto refused = TakeReplay(given, options, replay, replaySave)) return *refused;
  const fs::path& contentDir = run.contentDir =
      options.contentDir.empty() ? fs::path(RAILSKETCH_CONTENT_DIR) : fs::path(options.contentDir);
  if (const auto refused = RefuseRunMode(options)) return *refused;
  if (options.checkContent) return CheckContentOnly(options, contentDir);
  fs::path& prefsPath = run.prefsPath;
  std::unique_ptr<engine::SaveLock>& saveLock = run.saveLock;
  if (const auto refused = OpenSave(options, prefsPath, saveLock)) return *refused;
  if (const auto refused = PrepareContent(options, prefsPath, contentDir)) return *refused;

  ClearFatalError();
  engine::Preferences& preferences = run.preferences.emplace(prefsPath);
  run.stopSignals.emplace();
  // Every run records itself: --record writes it out, a crash bundle holds it so far.
  ReplaySettings& recorded = run.recorded;
  try {
    recorded =
        BeginRecording(options, contentDir.string(), replay ? &*replay : nullptr, preferences);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "railsketch: RAILSKETCH_DEBUG_FAULT: %s\n", e.what());
    return kExitSetUp;
  }
  std::optional<InjectedFault>& fault = run.fault;
  if (recorded.faultFrame >= 0) fault = InjectedFault{recorded.faultFrame, recorded.faultKind};
  ReplayRecorder& recorder = run.recorder.emplace(FormatHeader(recorded));
  CrashBundle& crashBundle =
      run.crashBundle.emplace(CrashBundlePath(prefsPath.parent_path()), recorder);
  run.endApplication.emplace();
  std::unique_ptr<engine::Engine>& engine = run.engine = OpenEngine(options, contentDir);
  if (!engine) return kExitSetUp;
  engine->context().setPreferences(&preferences);
  AddRunHooks(*engine, recorder, fault);
  std::optional<ReplayPlayer>& player = run.player;
  if (replay) {
    engine->input().setReplaying(true);
    player.emplace(*replay);
  }
  if (const auto refused = StartGame(*engine, options)) return *refused;

  PlayTally& tally = run.tally;
  const std::unique_ptr<Autoplayer>& autoplayer = run.autoplayer =
      options.autoplay ? MakeAutoplayer(*engine, options, tally) : nullptr;
  run.play.emplace(Play{.options = options,
            .engine = *engine,
            .recorder = recorder,
            .crashBundle = crashBundle,
            .replaySave = replaySave,
            .player = player ? &*player : nullptr,
            .autoplayer = autoplayer.get(),
            .tally = tally,
            .frames = FramesToRun(given, options, replay)});
  return std::nullopt;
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
  // Shared by the two calls below: in a browser they run after RunProgram has returned.
  const auto run = std::make_shared<Run>();
  if (const auto refused = OpenRun(given, *run)) return *refused;
  return engine::platform::DriveFrames([run] { return RunNextFrame(*run->play); },
                                       [run] { return FinishRun(*run->play, *run->preferences); });
}

}  // namespace railsketch
