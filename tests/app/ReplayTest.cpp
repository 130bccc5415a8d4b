// Recordings, their replay, the state digest and crash bundles: the format on its own, the
// input path through the engine, and the real binary end to end.
#include "app/Replay.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/CrashBundle.h"
#include "engine/assembly/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "tests/app/RunBinary.h"

namespace railsketch {
namespace {

using engine::input::PointerFrame;

// Reads in binary so the bytes come back as they were written. A file that cannot be opened gives
// an empty string, which the callers' searches then fail on.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ReplayFormat, SettingsSurviveTheRoundTripExactly) {
  ReplaySettings s;
  // The largest 64-bit unsigned value, 2^64 - 1: parsing it through a signed integer or a double
  // would not give it back.
  s.seed = 18446744073709551615ull;
  // The quotes inside the name have to be escaped when written, or the value would end early on
  // reading.
  s.scene = "Game \"quoted\"";
  s.stage = 7;
  s.resetProgress = true;
  s.headless = true;
  s.fixedStep = true;
  s.frameTime = 1.0 / 60.0;  // not exact in decimal with few digits
  s.screenWidth = 1080;
  s.screenHeight = 2340;
  s.safeArea = engine::Rect{0.1f, 102, 1080, 2166.5f};
  s.contentDir = "/some dir/content";
  s.autoplay = true;
  // Progress is itself JSON and here also holds a line break. Since the format is read line by
  // line, the break must be escaped to keep the setting on one line.
  s.progress = "{\"infos\":[1,2]}\nline two";
  s.faultFrame = 120;
  s.faultKind = "segv";

  // The second argument is the name that parse errors begin with; nothing is read from a file of
  // that name.
  const Replay r = ParseReplay(FormatHeader(s), "r.rec");
  EXPECT_EQ(r.settings.seed, s.seed);
  EXPECT_EQ(r.settings.scene, s.scene);
  EXPECT_EQ(r.settings.stage, s.stage);
  EXPECT_TRUE(r.settings.resetProgress);
  EXPECT_TRUE(r.settings.headless);
  EXPECT_TRUE(r.settings.fixedStep);
  // Compared exactly, not within a tolerance: a frame time off by its last bit could make a replay
  // drift from the recorded run.
  EXPECT_EQ(r.settings.frameTime, s.frameTime);
  EXPECT_EQ(r.settings.screenWidth, 1080);
  EXPECT_EQ(r.settings.screenHeight, 2340);
  ASSERT_TRUE(r.settings.safeArea);
  EXPECT_EQ(*r.settings.safeArea, *s.safeArea);
  EXPECT_EQ(r.settings.contentDir, s.contentDir);
  EXPECT_TRUE(r.settings.autoplay);
  EXPECT_EQ(r.settings.progress, s.progress);
  EXPECT_EQ(r.settings.faultFrame, 120);
  EXPECT_EQ(r.settings.faultKind, "segv");
  EXPECT_TRUE(r.frames.empty());

  // And the defaults: no safe area, no progress, no fault.
  const Replay d = ParseReplay(FormatHeader(ReplaySettings{}), "d.rec");
  EXPECT_FALSE(d.settings.safeArea);
  EXPECT_FALSE(d.settings.progress);
  // Frames count from 0, so -1 can stand for no fault without clashing with a real frame.
  EXPECT_EQ(d.settings.faultFrame, -1);
}

// Records four frames of which one repeats what is already known, then checks that the parsed
// entries hold just the changes. An empty delta or pointer in an entry means that the value
// carries on from before.
TEST(ReplayFormat, FramesKeepOnlyChangesAndTheirExactValues) {
  ReplayRecorder recorder(FormatHeader(ReplaySettings{}));
  // The value 1e-7f would turn into zero if coordinates were written with a fixed handful of
  // decimals.
  const PointerFrame press{true, true, false, 1, {0.1f, 1e-7f}, {0.1f, 1e-7f}, {0, 0}};
  PointerFrame held = press;
  // The down flag marks only the frame of the press. A finger that stays put gives the same frame
  // without that flag, and the recorder must count this as no change.
  held.down = false;
  recorder.BeginFrame(0, 1.0 / 60.0);
  recorder.Pointer({});  // nothing yet: no line
  recorder.BeginFrame(1, 1.0 / 60.0);
  recorder.Pointer(press);
  recorder.BeginFrame(2, 1.0 / 60.0);
  recorder.Pointer(held);  // the same as carried from frame 1: no line
  // Only the delta changes here, so the entry for frame 3 has a delta and no pointer.
  recorder.BeginFrame(3, 0.03125);
  recorder.Pointer(held);
  recorder.End(4);

  const Replay r = ParseReplay(recorder.Text(), "r.rec");
  // Frames 0, 1 and 3 have entries; frame 2 has the same delta and the carried pointer, so it
  // leaves none.
  ASSERT_EQ(r.frames.size(), 3u) << recorder.Text();
  EXPECT_EQ(r.frames[0].frame, 0);
  EXPECT_EQ(r.frames[0].delta, 1.0 / 60.0);
  EXPECT_FALSE(r.frames[0].pointer);
  EXPECT_EQ(r.frames[1].frame, 1);
  EXPECT_FALSE(r.frames[1].delta);
  ASSERT_TRUE(r.frames[1].pointer);
  EXPECT_EQ(*r.frames[1].pointer, press);
  EXPECT_EQ(r.frames[2].frame, 3);
  EXPECT_EQ(r.frames[2].delta, 0.03125);
  EXPECT_FALSE(r.frames[2].pointer);
  EXPECT_EQ(r.endFrames, 4);
  // The end line holds a count, not an index: end 4 means frames 0 to 3.
  EXPECT_EQ(r.FramesToRun(), 4);
}

TEST(ReplayFormat, ACrashBundleRunsThroughItsCrashFrame) {
  // A bundle has a crash line in place of the end line, followed by log lines behind a # that the
  // parser must pass over.
  const std::string text = FormatHeader(ReplaySettings{}) +
                           "0 dt 0.016666666666666666\n"
                           "5 p 1 1 0 1 10 20 10 20 0 0\n"
                           "crash 9 SIGSEGV\n"
                           "# the last log lines\n"
                           "# [info] something\n";
  const Replay r = ParseReplay(text, "crash.rec");
  EXPECT_FALSE(r.endFrames);
  EXPECT_EQ(r.crashFrame, 9);
  EXPECT_EQ(r.crashReason, "SIGSEGV");
  // The crash frame is an index and has to run itself for the fault to happen again: a crash at 9
  // means frames 0 to 9, ten in all.
  EXPECT_EQ(r.FramesToRun(), 10);
}

// Each text breaks one rule of the format, and the message must name the recording and the fault.
// In the last case, for example, "end 3" allows frames 0 to 2, so an entry for frame 5 is refused.
TEST(ReplayFormat, BrokenRecordingsAreRefusedNamingTheLine) {
  const std::string header = FormatHeader(ReplaySettings{});
  struct Case {
    const char* name;
    std::string text;
    const char* mustMention;
  } cases[] = {
      {"empty", "", "not a railsketch recording"},
      {"another file", "{\"json\": true}\n", "r.rec:1: not a railsketch recording"},
      {"a later format", "railsketch replay 99\n", "r.rec:1: recording format 99"},
      {"no frames line", "railsketch replay 1\nseed 3\n", "has no frames"},
      {"unknown setting", "railsketch replay 1\ncolour blue\nframes\n", "r.rec:2: unknown setting"},
      {"seed not a number", "railsketch replay 1\nseed x\nframes\n", "r.rec:2: seed"},
      {"flag not 0 or 1", "railsketch replay 1\nheadless 2\nframes\n", "expected 0 or 1"},
      {"absurd screen", "railsketch replay 1\nscreen-size 0 960\nframes\n", "screen-size"},
      {"frame-time zero", "railsketch replay 1\nframe-time 0\nframes\n", "frame-time"},
      {"progress unquoted", "railsketch replay 1\nprogress {}\nframes\n", "progress"},
      {"frames out of order", header + "5 dt 0.01\n4 dt 0.01\n", "out of order"},
      {"short pointer line", header + "1 p 1 1 0 1 10 20\n", "a value is missing"},
      {"pointer value not a number", header + "1 p 1 1 0 1 10 20 a 0 0 0\n", "press x"},
      {"unknown entry", header + "1 q 3\n", "unknown frame entry"},
      {"trailing words", header + "1 dt 0.01 more\n", "unexpected \"more\""},
      {"after the end", header + "end 3\n4 dt 0.01\n", "nothing may follow"},
      {"frame past the end", header + "5 dt 0.01\nend 3\n", "past the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseReplay(c.text, "r.rec");
      // Reached only when the parser did not throw, which would mean that the broken text was
      // taken as valid.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.mustMention), std::string::npos) << e.what();
      // The backward search from position 0 makes this a prefix test: the message has to open with
      // the recording's name.
      EXPECT_EQ(std::string(e.what()).rfind("r.rec", 0), 0u) << e.what();
    }
  }
}

// An empty text means that no fault is wanted and gives an empty result, while a malformed one
// throws, so a typing slip cannot pass for a run without a fault.
TEST(InjectedFaults, OnlyFrameAndAKnownKind) {
  EXPECT_FALSE(ParseInjectedFault(""));
  const auto fault = ParseInjectedFault("120:segv");
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->frame, 120);
  EXPECT_EQ(fault->kind, "segv");
  // In turn: no frame, no kind, an empty kind after the colon, a negative frame, a number with a
  // letter behind it, and an unknown kind.
  for (const char* bad : {"segv", "120", "120:", "-1:segv", "12x:segv", "120:explode"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseInjectedFault(bad), std::invalid_argument);
  }
}

// A scripted play through a real engine's input: every frame's pointer as the game saw it.
std::vector<PointerFrame> PlayScript(engine::Engine& engine, ReplayRecorder* recorder) {
  engine::input::ScriptedPointer& pointer = engine.input().scripted();
  std::vector<PointerFrame> seen;
  // Forty frames take in a tap, a drag from frame 8 to 20, a pause and a second press at frame 30
  // that is not released, so the recording ends with the pointer down.
  for (int frame = 0; frame < 40; ++frame) {
    if (frame == 3) pointer.tap({100.25f, 200.5f});  // down and up within one frame
    if (frame == 8) pointer.pressAt({10, 10});
    // The pointer moves to a new fractional point on each frame from 9 to 19, for example (39.7,
    // 16.3) on frame 9, so float values must survive the text form.
    if (frame > 8 && frame < 20) pointer.moveTo({10 + frame * 3.3f, 10 + frame * 0.7f});
    if (frame == 20) pointer.release();
    if (frame == 30) pointer.pressAt({540, 960});
    // The recorder needs the frame opened before its pointer is added, and the pointer can be read
    // only after runFrame, which turns the script's input into this frame's state.
    if (recorder) recorder->BeginFrame(frame, 1.0 / 60.0);
    engine.runFrame();
    if (recorder) recorder->Pointer(engine.input().frame());
    seen.push_back(engine.input().frame());
  }
  return seen;
}

TEST(ReplayInput, AReplayGivesTheGameTheRecordedPointerAndIgnoresTheDevices) {
  ReplayRecorder recorder(FormatHeader(ReplaySettings{}));
  std::vector<PointerFrame> recorded;
  {
    // The recording engine lives only in this block, so nothing of its input state can reach the
    // engine that replays.
    engine::Engine engine;
    recorded = PlayScript(engine, &recorder);
  }
  recorder.End(static_cast<int>(recorded.size()));
  const Replay replay = ParseReplay(recorder.Text(), "r.rec");

  engine::Engine engine;
  engine::input::Input& input = engine.input();
  // Set before the first frame, so that from the start the pointer comes from the recording alone.
  input.setReplaying(true);
  ReplayPlayer player(replay);
  std::vector<PointerFrame> replayed;
  using engine::input::PointerEvent;
  for (int frame = 0; frame < replay.FramesToRun(); ++frame) {
    // A mouse in the replay's window and a stray script must not change what the game sees.
    if (frame == 12) input.push({PointerEvent::Kind::Down, PointerEvent::Source::Mouse, 0, {1, 1}});
    if (frame == 25) input.scripted().tap({5, 5});
    // BeforeFrame must run ahead of the frame it prepares: it is given the input, and it returns
    // the delta that the engine then runs with.
    engine.runFrame(player.BeforeFrame(frame, input));
    replayed.push_back(input.frame());
  }
  // The lengths must match before the loop below indexes both lists.
  ASSERT_EQ(replayed.size(), recorded.size());
  for (size_t i = 0; i < recorded.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(replayed[i], recorded[i]);
  }
  // Guards against a match between two empty plays: the tap on frame 3 has both edges in one
  // frame, and frame 15 lies within the drag.
  EXPECT_TRUE(recorded[3].down && recorded[3].up);
  EXPECT_TRUE(recorded[15].held);
  EXPECT_EQ(input.touchCount(), 1);  // still held at the end, as recorded
}

// The binary, end to end.
class ReplayProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("railsketch-replay-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    // Only the home directory is created and nothing is put in it, so any file found there later
    // was written by a run.
    std::filesystem::create_directories(dir_ / "home");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The player's own save, where a replay must never write.
  std::string home() const { return "XDG_DATA_HOME=" + (dir_ / "home").string(); }
  // Starts with a space so that it can be appended to a command line as it is.
  std::string prefs() const { return " --prefs " + (dir_ / "prefs.json").string(); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  // Returns the 16 hex digits of the digest, or an empty string when the run printed none. Two
  // runs without a digest would compare equal, so at least one side should also be checked for
  // being non-empty.
  static std::string Digest(const RunResult& run) {
    std::smatch m;
    static const std::regex digest("state digest: ([0-9a-f]{16})");
    return std::regex_search(run.output, m, digest) ? m[1].str() : std::string();
  }
  std::filesystem::path dir_;
};

// Records a whole autoplayed game, replays it from the file alone and expects the same digest. A
// third run on a recording stripped of its pointer must end elsewhere, which shows that the digest
// depends on the play.
TEST_F(ReplayProgramTest, AllStagesAutoplayedAndReplayedHeadlessEndInTheSameState) {
  const RunResult recorded =
      RunBinary("--headless --log-level warn --autoplay --stages 15 --record " + path("r.rec") + prefs());
  ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
  const std::string digest = Digest(recorded);
  ASSERT_FALSE(digest.empty()) << recorded.output;

  const RunResult replayed = RunBinary("--headless --log-level warn --replay " + path("r.rec"), home());
  EXPECT_EQ(replayed.exitCode, 0) << replayed.output;
  EXPECT_EQ(Digest(replayed), digest) << replayed.output;
  // Autoplay prints a line for each stage. None may appear here, although the recording was made
  // with autoplay: the moves have to come from the recorded pointer.
  EXPECT_EQ(replayed.output.find("stage 1:"), std::string::npos) << "the built-in player ran";
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "home")) << "a replay wrote into the player's save";

  // The digest follows the play: the same recording with the pointer taken out ends elsewhere.
  std::istringstream in(ReadFile(path("r.rec")));
  std::ofstream out(path("still.rec"));
  for (std::string line; std::getline(in, line);)
    if (line.find(" p ") == std::string::npos) out << line << '\n';
  // The stream is still in scope, so it is closed by hand to get the last lines into the file
  // before the binary reads it.
  out.close();
  const RunResult still = RunBinary("--headless --log-level warn --replay " + path("still.rec"), home());
  EXPECT_EQ(still.exitCode, 0) << still.output;
  EXPECT_NE(Digest(still), digest) << still.output;
}

// A window renders every frame (slowly, in software under the sanitizers): a few stages show
// that the window's loop, pacing and screen give the game what the headless run gave it.
TEST_F(ReplayProgramTest, AHeadlessRecordingReplayedInAWindowEndsInTheSameState) {
  // One stage on a small screen: software rendering under the sanitizers is slow, and the
  // screen size and safe area travel with the recording all the same.
  const RunResult recorded =
      RunBinary("--headless --log-level warn --autoplay --stages 1 --screen-size 270x480 "
                "--safe-area 0,20,270,440 --record " + path("r.rec") + prefs());
  ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
  // The offscreen and dummy drivers let SDL open a window and an audio device on a machine without
  // either. No screen size is passed, so it has to come from the recording.
  const RunResult window = RunBinary("--mute --log-level warn --replay " + path("r.rec"),
                                     home() + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(window.exitCode, 0) << window.output;
  EXPECT_EQ(Digest(window), Digest(recorded)) << window.output;
  // Rules out that the two digests matched only because neither run printed one.
  EXPECT_FALSE(Digest(window).empty());

  // And the other way: a window run paced by the wall clock (every frame's delta differs)
  // replays headless to where it ended.
  const RunResult paced = RunBinary("--mute --log-level warn --autoplay --frames 240 --screen-size 270x480 --record " +
                                        path("w.rec") + " --prefs " + path("w.json"),
                                    "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  // This run has its own save, w.json, so it does not start from the progress that the first
  // recording left behind.
  ASSERT_EQ(paced.exitCode, 0) << paced.output;
  const RunResult headless = RunBinary("--headless --log-level warn --replay " + path("w.rec"), home());
  EXPECT_EQ(Digest(headless), Digest(paced)) << headless.output;
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "home"));
}

TEST_F(ReplayProgramTest, AReplayStartsFromTheRecordedProgressNotTheSavesOwn) {
  // Two stages cleared, then two more recorded (so it starts at stage 3), then three more.
  const std::string play = "--headless --log-level warn --autoplay";
  // Puts progress into the save before the recording starts; from an empty save, a replay that
  // ignored the recorded progress would still match.
  ASSERT_EQ(RunBinary(play + " --stages 2" + prefs()).exitCode, 0);
  const RunResult recorded = RunBinary(play + " --stages 2 --record " + path("r.rec") + prefs());
  ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
  // Makes sure that the recording really starts from stored progress, without which the comparison
  // below would say nothing.
  ASSERT_NE(recorded.output.find("stage 3:"), std::string::npos) << recorded.output;
  // Moves the save on after the recording, to seven cleared stages in all (2 + 2 + 3), so the save
  // and the recording now disagree about the starting point.
  ASSERT_EQ(RunBinary(play + " --stages 3" + prefs()).exitCode, 0);

  // On a temporary save, and on a fresh save named with --prefs: both from stage 3 again.
  const RunResult temporary = RunBinary("--headless --log-level warn --replay " + path("r.rec"), home());
  const RunResult given = RunBinary("--headless --log-level warn --replay " + path("r.rec") +
                                    " --prefs " + path("other.json"));
  EXPECT_EQ(Digest(temporary), Digest(recorded)) << temporary.output;
  EXPECT_EQ(Digest(given), Digest(recorded)) << given.output;
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "home"));
}

// Makes the binary fail on purpose in three ways, then replays the bundle each crash leaves. The
// replay must fail at the same frame with the same message and exit code, and must run normally
// when stopped earlier.
TEST_F(ReplayProgramTest, ACrashBundleIsWrittenBesideTheLogAndReplaysToTheSameFault) {
  struct Case {
    const char* fault;
    int exitCode;  // 128 + the signal for a fatal signal
    const char* says;
  } cases[] = {
      {"150:segv", 128 + 11, "fatal signal SIGSEGV at frame 150"},
      {"90:abort", 128 + 6, "fatal signal SIGABRT at frame 90"},
      {"200:throw", 5, "unhandled error: injected fault at frame 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const std::filesystem::path logDir = dir_ / c.fault;
    std::filesystem::create_directories(logDir);
    // No frame or stage limit is given, so the injected fault is what ends the run. The log and
    // the bundle are expected in the directory of the preferences file.
    const RunResult crashed = RunBinary(
        "--headless --log-level info --autoplay --prefs " + (logDir / "prefs.json").string(),
        std::string("RAILSKETCH_DEBUG_FAULT=") + c.fault);
    EXPECT_EQ(crashed.exitCode, c.exitCode) << crashed.output;
    EXPECT_NE(crashed.output.find(c.says), std::string::npos) << crashed.output;

    std::smatch m;
    const std::regex written("crash bundle written to (\\S+)");
    ASSERT_TRUE(std::regex_search(crashed.output, m, written)) << crashed.output;
    // Copied out of the match at once, because m is used again below for the replay's own bundle.
    const std::filesystem::path bundle = m[1].str();
    EXPECT_EQ(bundle.parent_path(), logDir);
    EXPECT_TRUE(std::filesystem::exists(logDir / "railsketch.log"));
    const std::string text = ReadFile(bundle);
    // The leading line break ties the word to the start of a line, so a log line that mentions a
    // crash does not count.
    EXPECT_NE(text.find("\ncrash "), std::string::npos) << text;
    EXPECT_NE(text.find("# the last log lines\n# "), std::string::npos) << text;

    // The fault variable is not set for this run: the frame and kind of the fault have to come
    // from the settings stored in the bundle.
    const RunResult replayed = RunBinary("--headless --log-level info --replay " + bundle.string(), home());
    EXPECT_EQ(replayed.exitCode, c.exitCode) << replayed.output;
    EXPECT_NE(replayed.output.find(c.says), std::string::npos) << replayed.output;
    // The replay's own bundle went beside its temporary save, not into the player's.
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "home"));
    // The replay's temporary save lies outside dir_, where TearDown would not remove it, so its
    // directory is found through the bundle's path and deleted here.
    if (std::regex_search(replayed.output, m, written))
      std::filesystem::remove_all(std::filesystem::path(m[1].str()).parent_path());

    // Stopped short of the fault, the same bundle ends normally.
    const RunResult before =
        RunBinary("--headless --log-level warn --frames 50 --replay " + bundle.string(), home());
    // Fifty frames end before the earliest of the faults, at frame 90, so the same limit works for
    // all three cases.
    EXPECT_EQ(before.exitCode, 0) << before.output;
    EXPECT_FALSE(Digest(before).empty()) << before.output;
  }
}

TEST_F(ReplayProgramTest, AMissingOrBrokenRecordingStopsWithOneMessage) {
  // Only the seed is wrong here; the first line and the frames line are valid, so the refusal
  // comes from reading the setting.
  std::ofstream(path("broken.rec")) << "railsketch replay 1\nseed banana\nframes\n";
  // The first file does not exist and the second does not parse; both must stop the start with the
  // same exit code and name the option together with the file.
  for (const std::string& file : {path("none.rec"), path("broken.rec")}) {
    SCOPED_TRACE(file);
    const RunResult run = RunBinary("--headless --replay " + file, home());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("--replay: " + file), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace railsketch
