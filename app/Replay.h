#pragma once
// Recordings of a play (--record) and their replay (--replay).
//
// A recording is a text file, one fact a line:
//   railsketch replay 1               the format and its version
//   seed 7                             the options that shape the play, one a line
//   ...
//   progress "<stored progress>"       or "progress -" when none was stored
//   frames                             then, for each frame in which something changed:
//   12 dt 0.016666666666666666         this frame's delta onwards (seconds)
//   12 p 1 1 0 1 x y px py rx ry       the pointer as frame 12 saw it: down held up, touches,
//                                      position, press and release positions (pixels)
//   end 4321                           the frames the run ran
// A frame with no "p" line sees the pointer held and placed as before, with no edges.
// A crash bundle is a recording cut where the fault happened, followed by
//   crash 812 SIGSEGV                  the frame and the fault
// and the last log lines, each after "# " (lines starting with '#' are comments).
// Numbers are written in their shortest exact form, so a replay sees bit-identical input.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {
class Preferences;
}

namespace railsketch {

struct ProgramOptions;

// What a recording keeps of the options, and the starting progress.
struct ReplaySettings {
  uint64_t seed = 1;
  std::string scene = "Game";
  int stage = 0;
  bool resetProgress = false;
  bool headless = false;  // how it was recorded; a replay chooses for itself
  bool fixedStep = false;
  double frameTime = 1.0 / 60.0;
  int screenWidth = 540;
  int screenHeight = 960;
  std::optional<engine::Rect> safeArea;
  std::string contentDir;  // as resolved when recorded
  bool autoplay = false;   // the built-in player made the input
  std::optional<std::string> progress;  // the stored progress text at start
  int faultFrame = -1;     // an injected fault (debug): the frame, and its kind
  std::string faultKind;
};

struct ReplayFrame {
  int frame = 0;
  std::optional<double> delta;                    // a new delta from this frame on
  std::optional<engine::input::PointerFrame> pointer;
};

struct Replay {
  ReplaySettings settings;
  std::vector<ReplayFrame> frames;  // in frame order, only frames with a change
  std::optional<int> endFrames;     // "end N"
  std::optional<int> crashFrame;    // "crash N ..."
  std::string crashReason;
  // How many frames a replay runs: the recorded count, through the crash frame of a bundle,
  // else past the last recorded change.
  int FramesToRun() const;
};

// Parses a recording or crash bundle. Throws std::runtime_error naming the file, the line
// and what is wrong.
Replay ReadReplay(const std::filesystem::path& file);
Replay ParseReplay(const std::string& text, const std::string& fileName);

// The settings of `options` as this run applies them.
ReplaySettings SettingsOf(const ProgramOptions& options, const std::string& resolvedContentDir);
// Puts a recording's settings into the options of the run that replays it.
void ApplySettings(const ReplaySettings& settings, ProgramOptions& options);

// What this run records: its settings and starting progress, and a fault forced with
// RAILSKETCH_DEBUG_FAULT. A replay records the recording's settings again and puts its
// starting progress into `preferences`. Throws std::invalid_argument for a bad fault.
ReplaySettings BeginRecording(const ProgramOptions& options, const std::string& contentDir,
                              const Replay* replay, engine::Preferences& preferences);

// Everything up to and including the "frames" line.
std::string FormatHeader(const ReplaySettings& settings);

// Appends the frames of a run to a header. The text lives in one buffer that a fatal-signal
// handler may write out as it stands (Data()/Size() are async-signal-safe): a line is
// complete before the size covering it is published, and a grown buffer is published
// before the old one is freed.
class ReplayRecorder {
 public:
  explicit ReplayRecorder(const std::string& header);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // Call before running each frame, then Pointer() once that frame's input is polled.
  void BeginFrame(int frame, double delta);
  void Pointer(const engine::input::PointerFrame& pointer);
  void End(int frames);

  int CurrentFrame() const { return frame_.load(std::memory_order_relaxed); }
  const char* Data() const { return data_.load(std::memory_order_acquire); }
  size_t Size() const { return size_.load(std::memory_order_acquire); }
  std::string Text() const { return std::string(Data(), Size()); }
  bool WriteTo(const std::filesystem::path& file, std::string* error) const;

 private:
  void Append(const char* text, size_t length);
  void Append(const std::string& text) { Append(text.data(), text.size()); }

  std::atomic<char*> data_{nullptr};
  std::atomic<size_t> size_{0};
  size_t capacity_ = 0;
  std::atomic<int> frame_{-1};
  std::optional<double> delta_;
  engine::input::PointerFrame carried_;  // what a frame with no line would see
};

// Feeds a recording's pointer to the engine's input, frame by frame.
class ReplayPlayer {
 public:
  explicit ReplayPlayer(const Replay& replay) : replay_(replay) {}
  // Queues frame `frame`'s pointer (when it changed) and answers its delta.
  double BeforeFrame(int frame, engine::input::Input& input);

 private:
  const Replay& replay_;
  size_t next_ = 0;
  double delta_ = 1.0 / 60.0;
};

// A folder of its own under the temporary directory for a replay's save (and its log), so
// the player's save is never touched. Removed at the end unless Keep() was called.
class ReplaySaveDir {
 public:
  ReplaySaveDir();  // throws std::runtime_error when no folder can be made
  ~ReplaySaveDir();
  ReplaySaveDir(const ReplaySaveDir&) = delete;
  ReplaySaveDir& operator=(const ReplaySaveDir&) = delete;
  std::filesystem::path File() const { return dir_ / "preferences.json"; }
  void Keep() { keep_ = true; }

 private:
  std::filesystem::path dir_;
  bool keep_ = false;
};

}  // namespace railsketch
