#pragma once
// What the railsketch binary does, apart from parsing its command line: set up logging,
// preferences and content, load the first scene and run the frame loop.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace railsketch {

struct ProgramOptions {
  bool headless = false;
  int frames = 0;
  std::string contentDir;  // empty: the content directory the build was made from
  std::string prefsPath;   // empty: the default under the XDG data directory
  std::string logLevel = "info";
  uint64_t seed = 1;
  std::string scene = "Game";
  // Window size in points (headless: the screen size the game sees).
  int screenWidth = 540;
  int screenHeight = 960;
  std::optional<engine::Rect> safeArea;  // simulated safe area, pixels, bottom-left origin
  std::string screenshotPath;            // write the last frame there as PNG (needs the window)
  bool autoplay = false;                 // the built-in player plays
  bool reckless = false;                 // with autoplay: hold all the way, ignoring the cars
  int stages = 0;                        // with autoplay: stop after this many finished plays
  int stage = 0;                         // start at this stage (1-based); 0: where progress says
  bool resetProgress = false;            // forget the stored progress before starting
  bool checkContent = false;             // check every stage's content and exit
  // Window runs advance exactly frameTime per frame, unpaced, as headless runs always do:
  // the same command gives the same pictures on any machine.
  bool fixedStep = false;
  double frameTime = 1.0 / 60.0;         // seconds per frame of headless and fixed-step runs
  bool mute = false;                     // no sound at all, even with an audio device
  std::string recordPath;  // write the seed, these options and every frame's pointer there
  std::string replayPath;  // play a recording (or crash bundle) back instead of a player
};

// The game's stages; --stage takes 1 to this.
inline constexpr int kStageCount = 15;

// Exit codes (listed in --help and the README).
inline constexpr int kExitOk = 0;
inline constexpr int kExitCheckFailed = 1;  // screenshot not written, content check problems
inline constexpr int kExitSetUp = 2;        // bad content; no display, window or GL
inline constexpr int kExitPlayFailed = 3;   // an autoplayed play failed
inline constexpr int kExitSave = 4;         // the save is in use, or not a regular file
inline constexpr int kExitCrashed = 5;      // an error escaped a frame: a crash bundle is written
inline constexpr int kExitUsage = 64;       // a bad command line

// The save used when none is given: the player's own, or for --autoplay a demo save of its
// own beside it, so the built-in player never touches the player's progress.
std::filesystem::path DefaultPrefsPath(bool autoplay);

// Frames a --screenshot run renders when --frames does not say.
inline constexpr int kScreenshotFrames = 60;

// Reads "x,y,w,h" (pixels; width and height above 0). False for anything else.
bool ParseSafeArea(const std::string& text, engine::Rect& out);

// Returns the process exit code (kExit*): 0 on success, 2 for bad content or set-up (no
// display, no window, no GL, a binding that cannot be resolved), 1 when the screenshot
// cannot be written or the content check finds a problem, 3 when an autoplayed stage
// failed, 4 when the save is in use by another instance or is not a regular file, 5 when
// an error escaped a frame (a crash bundle is written; a fatal signal ends the process by
// that signal).
int RunProgram(const ProgramOptions& options);

}  // namespace railsketch
