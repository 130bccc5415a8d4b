/*
 * Turns a run into line-based text and back, so that the same settings, frame times and pointer
 * input can drive the game again. On the recording side BeginRecording fixes the settings,
 * FormatHeader writes them as the opening lines, and ReplayRecorder appends a line whenever the
 * delta or the pointer differs from what the last lines imply. On the reading side ParseReplay
 * splits the text into lines, LineReader takes each apart, and ReplayPlayer hands the stored
 * values out frame by frame. Since only changes are stored, both sides carry the previous values
 * forward, and frame numbers must not go backwards. Writer and reader share the key names and the
 * field order, so a change to one needs the same change in the other.
 */
#include "app/Replay.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/CrashBundle.h"
#include "app/Program.h"
#include "engine/core/Preferences.h"
#include "stages/StageProgressInfoRepository.h"

namespace railsketch {
namespace {

constexpr const char* kMagic = "railsketch replay";
constexpr int kVersion = 1;

// Without a precision, to_chars gives the shortest text that reads back as exactly the same value,
// whatever the locale, so a replayed delta or position has the recorded bits. The longest double
// in that form takes 24 characters, well within the buffer.
template <class T>
void PutNumber(std::string& out, T value) {
  if (value == 0) value = 0;  // no "-0"
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// JSON escaping turns a line break in the text into \n, which keeps the value on its one line.
// Text that is not valid UTF-8 makes dump throw.
std::string Quoted(const std::string& text) { return nlohmann::json(text).dump(); }

// A cursor over one line. Only the space character separates words, so a tab becomes part of a
// word. Each failure throws with the file name and line number in front.
class LineReader {
 public:
  LineReader(std::string fileName, int line, std::string text)
      : fileName_(std::move(fileName)), line_(line), text_(std::move(text)) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error(fileName_ + ":" + std::to_string(line_) + ": " + what);
  }
  bool AtEnd() {
    SkipSpaces();
    return at_ == text_.size();
  }
  std::string Word() {
    SkipSpaces();
    const size_t start = at_;
    while (at_ < text_.size() && text_[at_] != ' ') ++at_;
    if (start == at_) Fail("a value is missing");
    return text_.substr(start, at_ - start);
  }
  template <class T>
  T Number(const char* what) {
    const std::string word = Word();
    T value{};
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word has to be used up: "12x" stops at the x and is refused, as is a value too
    // large for T, which sets ec.
    if (result.ec != std::errc() || result.ptr != word.data() + word.size())
      Fail(std::string(what) + ": \"" + word + "\" is not a number");
    return value;
  }
  bool Flag(const char* what) {
    const int value = Number<int>(what);
    if (value != 0 && value != 1) Fail(std::string(what) + ": expected 0 or 1");
    return value == 1;
  }
  // Consumes a "-" (none) when it comes next.
  bool Dash() {
    SkipSpaces();
    // The dash counts only when it stands alone, so the "-5" of a negative number is left for
    // Number to read.
    if (at_ < text_.size() && text_[at_] == '-' &&
        (at_ + 1 == text_.size() || text_[at_ + 1] == ' ')) {
      ++at_;
      return true;
    }
    return false;
  }
  std::string Rest() {
    SkipSpaces();
    std::string rest = text_.substr(at_);
    at_ = text_.size();
    return rest;
  }
  // A JSON string, or "-" for none.
  std::optional<std::string> QuotedOrNone(const char* what) {
    const std::string rest = Rest();
    if (rest == "-") return std::nullopt;
    // With exceptions off, malformed JSON comes back as a discarded value, which is not a string.
    // It therefore fails below with the line's position, just as a bare number does.
    const nlohmann::json value = nlohmann::json::parse(rest, nullptr, false);
    if (!value.is_string()) Fail(std::string(what) + ": expected a quoted text or -");
    return value.get<std::string>();
  }
  void Done() {
    if (!AtEnd()) Fail("unexpected \"" + Rest() + "\" at the end of the line");
  }

 private:
  void SkipSpaces() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  std::string fileName_;
  int line_;
  std::string text_;
  size_t at_ = 0;
};

// Settings may come in any order. One that is absent keeps its default, a repeated one takes the
// last value, and an unknown one is an error rather than being skipped.
void ReadSetting(LineReader& in, const std::string& key, ReplaySettings& s) {
  if (key == "seed") {
    s.seed = in.Number<uint64_t>("seed");
  } else if (key == "scene") {
    s.scene = in.QuotedOrNone("scene").value_or("Game");
  } else if (key == "stage") {
    s.stage = in.Number<int>("stage");
  } else if (key == "reset-progress") {
    s.resetProgress = in.Flag("reset-progress");
  } else if (key == "headless") {
    s.headless = in.Flag("headless");
  } else if (key == "fixed-step") {
    s.fixedStep = in.Flag("fixed-step");
  } else if (key == "frame-time") {
    s.frameTime = in.Number<double>("frame-time");
    // Written as a negated range so that NaN, which from_chars accepts and which fails every
    // comparison, is refused too.
    if (!(s.frameTime > 0 && s.frameTime <= 1)) in.Fail("frame-time: out of range");
  } else if (key == "screen-size") {
    s.screenWidth = in.Number<int>("screen-size");
    s.screenHeight = in.Number<int>("screen-size");
    if (s.screenWidth <= 0 || s.screenHeight <= 0 || s.screenWidth > 16384 ||
        s.screenHeight > 16384)
      in.Fail("screen-size: out of range");
  } else if (key == "safe-area") {
    if (in.Dash()) {
      s.safeArea.reset();
    } else {
      engine::Rect r;
      r.x = in.Number<float>("safe-area");
      r.y = in.Number<float>("safe-area");
      r.width = in.Number<float>("safe-area");
      r.height = in.Number<float>("safe-area");
      s.safeArea = r;
    }
  } else if (key == "content") {
    s.contentDir = in.QuotedOrNone("content").value_or("");
  } else if (key == "autoplay") {
    s.autoplay = in.Flag("autoplay");
  } else if (key == "progress") {
    // None stays distinct from an empty text here: BeginRecording deletes the stored key for none
    // and sets it for any text.
    s.progress = in.QuotedOrNone("progress");
  } else if (key == "fault") {
    if (in.Dash()) {
      s.faultFrame = -1;
    } else {
      s.faultFrame = in.Number<int>("fault");
      if (s.faultFrame < 0) in.Fail("fault: the frame is negative");
      s.faultKind = in.Word();
    }
  } else {
    in.Fail("unknown setting \"" + key + "\"");
  }
  in.Done();
}

}  // namespace

// An end line holds a count, while a crash line holds the number of the frame that failed. A crash
// in frame 41 therefore gives 42 frames, so that the failing frame runs again. With neither line,
// the run stops after the last frame that has an entry.
int Replay::FramesToRun() const {
  if (endFrames) return *endFrames;
  if (crashFrame) return *crashFrame + 1;
  return frames.empty() ? 0 : frames.back().frame + 1;
}

// The lines pass through fixed stages: the format line, the settings, "frames", the entries, then
// an optional end or crash. Errors that belong to no single line are raised after the loop.
Replay ParseReplay(const std::string& text, const std::string& fileName) {
  Replay replay;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool inFrames = false, sawMagic = false, ended = false;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Skipped lines have already been counted, so error positions match the file as an editor
    // shows it.
    if (line.empty() || line[0] == '#') continue;
    LineReader reader(fileName, number, line);
    if (!sawMagic) {
      const std::string magic = std::string(kMagic) + " ";
      if (line.rfind(magic, 0) != 0) reader.Fail("not a railsketch recording");
      LineReader version(fileName, number, line.substr(magic.size()));
      if (version.Number<int>("version") != kVersion)
        reader.Fail("recording format " + line.substr(magic.size()) + " is not " +
                    std::to_string(kVersion));
      version.Done();
      sawMagic = true;
      continue;
    }
    const std::string first = reader.Word();
    // Tested before the check on ended, so a crash line may follow an end line, while a setting or
    // a frame entry after either is refused.
    if (first == "crash") {
      replay.crashFrame = reader.Number<int>("crash");
      replay.crashReason = reader.Rest();
      ended = true;
      continue;
    }
    if (ended) reader.Fail("nothing may follow the end of the frames");
    if (!inFrames) {
      if (first == "frames") {
        reader.Done();
        inFrames = true;
      } else {
        ReadSetting(reader, first, replay.settings);
      }
      continue;
    }
    if (first == "end") {
      replay.endFrames = reader.Number<int>("end");
      reader.Done();
      ended = true;
      continue;
    }
    // The frame number has already been taken as a word; a reader of its own gives it the same
    // number check and error position.
    LineReader frameWord(fileName, number, first);
    const int frame = frameWord.Number<int>("frame");
    // An equal number is allowed because a frame can have both a dt and a p line. "0 dt", "0 p"
    // and "3 p" become two ReplayFrame entries, the first holding both values.
    if (frame < 0 || (!replay.frames.empty() && frame < replay.frames.back().frame))
      reader.Fail("frame " + first + " is out of order");
    if (replay.frames.empty() || replay.frames.back().frame != frame)
      replay.frames.push_back({frame, std::nullopt, std::nullopt});
    ReplayFrame& f = replay.frames.back();
    const std::string kind = reader.Word();
    if (kind == "dt") {
      const double delta = reader.Number<double>("dt");
      if (!(delta > 0 && delta <= 10)) reader.Fail("dt: out of range");
      f.delta = delta;
    } else if (kind == "p") {
      engine::input::PointerFrame p;
      p.down = reader.Flag("down");
      p.held = reader.Flag("held");
      p.up = reader.Flag("up");
      p.touchCount = reader.Number<int>("touches");
      p.position.x = reader.Number<float>("x");
      p.position.y = reader.Number<float>("y");
      p.pressPosition.x = reader.Number<float>("press x");
      p.pressPosition.y = reader.Number<float>("press y");
      p.releasePosition.x = reader.Number<float>("release x");
      p.releasePosition.y = reader.Number<float>("release y");
      f.pointer = p;
    } else {
      reader.Fail("unknown frame entry \"" + kind + "\"");
    }
    reader.Done();
  }
  if (!sawMagic) throw std::runtime_error(fileName + ": not a railsketch recording (empty)");
  if (!inFrames) throw std::runtime_error(fileName + ": the recording has no frames");
  // Frames count from 0, so "end 10" allows entries up to frame 9.
  if (replay.endFrames && !replay.frames.empty() && replay.frames.back().frame >= *replay.endFrames)
    throw std::runtime_error(fileName + ": a frame lies past the end");
  return replay;
}

Replay ReadReplay(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw std::runtime_error(file.string() + ": no such recording");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  // Copying an empty file sets the fail bit on text, not on in, so such a file goes on to
  // ParseReplay and is refused there as empty.
  text << in.rdbuf();
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  return ParseReplay(text.str(), file.string());
}

// Takes the directory actually used, since options.contentDir may be empty. Progress and fault
// keep their defaults here; BeginRecording fills them in.
ReplaySettings SettingsOf(const ProgramOptions& options, const std::string& resolvedContentDir) {
  ReplaySettings s;
  s.seed = options.seed;
  s.scene = options.scene;
  s.stage = options.stage;
  s.resetProgress = options.resetProgress;
  s.headless = options.headless;
  s.fixedStep = options.fixedStep;
  s.frameTime = options.frameTime;
  s.screenWidth = options.screenWidth;
  s.screenHeight = options.screenHeight;
  s.safeArea = options.safeArea;
  s.contentDir = resolvedContentDir;
  s.autoplay = options.autoplay;
  return s;
}

// Leaves headless and fixedStep as the replay's own command line gave them, so a recorded window
// run can be replayed without one. The deltas come from the recording either way.
void ApplySettings(const ReplaySettings& s, ProgramOptions& options) {
  options.seed = s.seed;
  options.scene = s.scene;
  options.stage = s.stage;
  options.resetProgress = s.resetProgress;
  options.frameTime = s.frameTime;
  options.screenWidth = s.screenWidth;
  options.screenHeight = s.screenHeight;
  options.safeArea = s.safeArea;
  // The content given on the replay's command line wins: a recording made elsewhere names
  // a directory this machine may not have.
  if (options.contentDir.empty()) options.contentDir = s.contentDir;
  // The recorded pointer already contains what the built-in player did, so running that player
  // again would add a second source of input. The limits are cleared because FramesToRun takes the
  // length from the recording and a command-line limit from the given options.
  options.autoplay = false;
  options.stages = 0;
  options.frames = 0;
}

// Has to run before the game starts, because for a replay it puts the recorded progress into the
// preferences. A replay also keeps its recorded fault and does not look at the environment
// variable.
ReplaySettings BeginRecording(const ProgramOptions& options, const std::string& contentDir,
                              const Replay* replay, engine::Preferences& preferences) {
  const std::string& key = StageProgressInfoRepository::SaveKey;
  if (replay) {
    if (replay->settings.progress)
      preferences.SetString(key, *replay->settings.progress);
    else
      preferences.DeleteKey(key);
    return replay->settings;
  }
  ReplaySettings s = SettingsOf(options, contentDir);
  if (preferences.HasKey(key)) s.progress = preferences.GetString(key);
  const char* text = std::getenv("RAILSKETCH_DEBUG_FAULT");
  if (const auto fault = ParseInjectedFault(text ? text : "")) {
    s.faultFrame = fault->frame;
    s.faultKind = fault->kind;
  }
  return s;
}

// The closing "frames" line is what switches ParseReplay from settings to entries, so it has to
// stay last. The pieces that begin with a line break finish the line left open before them.
std::string FormatHeader(const ReplaySettings& s) {
  std::string out = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
  out += "seed " + std::to_string(s.seed) + "\n";
  out += "scene " + Quoted(s.scene) + "\n";
  out += "stage " + std::to_string(s.stage) + "\n";
  out += std::string("reset-progress ") + (s.resetProgress ? "1" : "0") + "\n";
  out += std::string("headless ") + (s.headless ? "1" : "0") + "\n";
  out += std::string("fixed-step ") + (s.fixedStep ? "1" : "0") + "\n";
  out += "frame-time ";
  PutNumber(out, s.frameTime);
  out += "\nscreen-size " + std::to_string(s.screenWidth) + " " + std::to_string(s.screenHeight);
  out += "\nsafe-area ";
  if (s.safeArea) {
    PutNumber(out, s.safeArea->x);
    out += ' ';
    PutNumber(out, s.safeArea->y);
    out += ' ';
    PutNumber(out, s.safeArea->width);
    out += ' ';
    PutNumber(out, s.safeArea->height);
  } else {
    out += '-';
  }
  out += "\ncontent " + Quoted(s.contentDir) + "\n";
  out += std::string("autoplay ") + (s.autoplay ? "1" : "0") + "\n";
  out += "progress " + (s.progress ? Quoted(*s.progress) : std::string("-")) + "\n";
  out += "fault ";
  out += s.faultFrame >= 0 ? std::to_string(s.faultFrame) + " " + s.faultKind : std::string("-");
  out += "\nframes\n";
  return out;
}

ReplayRecorder::ReplayRecorder(const std::string& header) {
  // Starts at 1048576 bytes and doubles until the header fills at most half: a header of 600000
  // bytes gets 2097152. The Append below therefore never has to grow the buffer.
  capacity_ = 1 << 20;
  while (capacity_ < header.size() * 2) capacity_ *= 2;
  data_.store(static_cast<char*>(std::malloc(capacity_)), std::memory_order_release);
  if (!data_.load()) throw std::bad_alloc();
  Append(header);
}

ReplayRecorder::~ReplayRecorder() {
  char* data = data_.exchange(nullptr);
  size_.store(0);
  std::free(data);
}

// Expects a single writing thread, as the relaxed loads show. The bytes are copied before the new
// size is published, so a reader that acquires the size never counts a half-written line.
void ReplayRecorder::Append(const char* text, size_t length) {
  const size_t size = size_.load(std::memory_order_relaxed);
  char* data = data_.load(std::memory_order_relaxed);
  if (size + length > capacity_) {
    size_t capacity = capacity_;
    while (size + length > capacity) capacity *= 2;
    char* grown = static_cast<char*>(std::malloc(capacity));
    if (!grown) throw std::bad_alloc();
    std::memcpy(grown, data, size);
    // The new block is published only once it holds the old contents, and the old one is freed
    // after that. If the allocation fails, the recording so far is still intact.
    data_.store(grown, std::memory_order_release);
    capacity_ = capacity;
    std::free(data);
    data = grown;
  }
  std::memcpy(data + size, text, length);
  size_.store(size + length, std::memory_order_release);
}

// Comes before Pointer in each frame. Press and release last one frame, so they are cleared from
// the carried state: after a press in frame 5, a frame 6 that only holds at the same spot equals
// it and adds no line.
void ReplayRecorder::BeginFrame(int frame, double delta) {
  frame_.store(frame, std::memory_order_relaxed);
  carried_.down = false;
  carried_.up = false;
  // Compared exactly, since playback needs the same value; a run with a constant delta writes at
  // most one dt line.
  if (delta_ == delta) return;
  delta_ = delta;
  std::string line = std::to_string(frame) + " dt ";
  PutNumber(line, delta);
  line += '\n';
  Append(line);
}

void ReplayRecorder::Pointer(const engine::input::PointerFrame& p) {
  if (p == carried_) return;
  carried_ = p;
  std::string line = std::to_string(CurrentFrame()) + " p ";
  line += p.down ? "1 " : "0 ";
  line += p.held ? "1 " : "0 ";
  line += p.up ? "1 " : "0 ";
  line += std::to_string(p.touchCount);
  for (const float v : {p.position.x, p.position.y, p.pressPosition.x, p.pressPosition.y,
                        p.releasePosition.x, p.releasePosition.y}) {
    line += ' ';
    PutNumber(line, v);
  }
  line += '\n';
  Append(line);
}

void ReplayRecorder::End(int frames) { Append("end " + std::to_string(frames) + "\n"); }

bool ReplayRecorder::WriteTo(const std::filesystem::path& file, std::string* error) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(Data(), static_cast<std::streamsize>(Size()));
  // Closing flushes the buffer, so a full disk may show only now; the check has to come after it.
  // A file that could not be opened is caught by the same check.
  out.close();
  if (!out) {
    if (error) *error = "cannot write the recording " + file.string();
    return false;
  }
  return true;
}

// The index only moves forward, so frames must be asked for in rising order. A delta stays in
// force until a later entry replaces it: with dt entries at 0 and 7, frames 1 to 6 use the one
// from 0.
double ReplayPlayer::BeforeFrame(int frame, engine::input::Input& input) {
  if (frame == 0) delta_ = replay_.settings.frameTime;
  while (next_ < replay_.frames.size() && replay_.frames[next_].frame < frame) ++next_;
  if (next_ < replay_.frames.size() && replay_.frames[next_].frame == frame) {
    const ReplayFrame& f = replay_.frames[next_];
    if (f.delta) delta_ = *f.delta;
    if (f.pointer) input.replayNext(*f.pointer);
  }
  return delta_;
}

ReplaySaveDir::ReplaySaveDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "railsketch-replay-XXXXXX").string();
  // mkdtemp writes the unique name over the X characters in place, so the path is taken from
  // pattern only after the call.
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a folder for the replay's save in " +
                             std::filesystem::temp_directory_path().string());
  dir_ = pattern;
}

ReplaySaveDir::~ReplaySaveDir() {
  if (keep_) return;
  std::error_code ec;
  // The error_code form does not throw on a failed removal; an exception leaving a destructor
  // would end the process.
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace railsketch
