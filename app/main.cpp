// railsketch: the game's one binary. See README for the run modes.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "app/Program.h"

namespace {

// Exactly three conversions must succeed. "540x960" fills width, x and height, while "540x960px"
// also fills rest, returns 4 and is refused. The outputs may be written even when the answer is
// false.
bool ParseSize(const std::string& text, int& width, int& height) {
  char x = 0, rest = 0;
  return std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) == 3 && x == 'x' &&
         width > 0 && height > 0;
}

// A whole number in [min, max], the whole text. CLI11's own range checks print the limits
// of a double (300 digits), so the numeric options are read here with short messages.
template <class T>
std::optional<T> ParseWhole(const std::string& text, T min, T max) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Reaching the end is what refuses "12a". Empty text and a number too large for T come back as
  // an error in ec, and from_chars accepts neither leading spaces nor a plus sign.
  if (ec != std::errc() || ptr != end || value < min || value > max) return std::nullopt;
  return value;
}

// stod throws when there is no number or it does not fit a double, and both become nullopt here.
std::optional<double> ParseSeconds(const std::string& text, double min, double max) {
  try {
    size_t used = 0;
    const double value = std::stod(text, &used);
    // Written as a negated range so that "nan", which stod accepts, is refused: each comparison
    // with NaN is false.
    if (used != text.size() || !(value >= min && value <= max)) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "railsketch: %s (see --help)\n", message.c_str());
  return railsketch::kExitUsage;
}

// Shown as the footer of --help. Nothing ties this text to the codes the program returns, so a
// changed code needs its line changed here too.
constexpr const char* kExitCodes =
    "Exit codes:\n"
    "  0  finished normally\n"
    "  1  the screenshot could not be written, or --check-content found problems\n"
    "  2  bad content, or no window could be opened (no display, no OpenGL ES)\n"
    "  3  with --autoplay: a play failed\n"
    "  4  the save cannot be used: another railsketch is using it, or --prefs is not a file\n"
    "  5  an error escaped a frame: a crash bundle was written beside the log\n"
    "  64 a bad command line\n";

// The options read as text first, so that the numbers get the short messages above.
struct TextOptions {
  // An empty string means the option was not given, and ApplyTextOptions then leaves the default
  // in ProgramOptions alone.
  std::string frames, seed, stages, stage, frameTime, screenSize, safeArea;
};

// CLI11 keeps references to the fields bound here and fills them during parse, so both structs
// must outlive the parse. Flags and plain strings go straight into the options; numbers, the
// screen size and the safe area wait as text for ApplyTextOptions.
void AddOptions(CLI::App& cli, railsketch::ProgramOptions& options, TextOptions& text) {
  cli.add_flag("--headless", options.headless, "no window, no audio, no GL; 1/60 s per frame");
  cli.add_option("--frames", text.frames, "stop after this many frames (0: run until closed)")
      ->type_name("N");
  cli.add_option("--content", options.contentDir, "content directory")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--prefs", options.prefsPath,
                 "preferences file (default: $XDG_DATA_HOME/railsketch/preferences.json; "
                 "--autoplay: autoplay-preferences.json beside it)");
  cli.add_option("--log-level", options.logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
  cli.add_option("--seed", text.seed, "seed of the one random source")->type_name("N");
  cli.add_option("--scene", options.scene, "first scene to load");
  cli.add_option("--screenshot", options.screenshotPath,
                 "render the frames (60 unless --frames says) and write the last one as PNG");
  cli.add_flag("--autoplay", options.autoplay,
               "the built-in player draws the routes, drives the train and taps through panels");
  cli.add_flag("--reckless", options.reckless,
               "with --autoplay: hold all the way, whatever the traffic (to see a crash)");
  cli.add_option("--stages", text.stages,
                 "with --autoplay: stop after this many finished plays (a retry counts)")
      ->type_name("N");
  cli.add_option("--stage", text.stage,
                 "start at this stage (1 to 15) whatever the stored progress says")
      ->type_name("N");
  cli.add_flag("--reset-progress", options.resetProgress, "forget the stored progress first");
  cli.add_flag("--check-content", options.checkContent,
               "check that every stage's content is complete, print the problems and exit");
  cli.add_flag("--fixed-step", options.fixedStep,
               "window runs advance exactly --frame-time a frame, unpaced (repeatable pictures)");
  cli.add_option("--frame-time", text.frameTime,
                 "seconds per frame of --headless and --fixed-step runs (default 1/60)")
      ->type_name("SECONDS");
  cli.add_flag("--mute", options.mute, "no sound");
  cli.add_option("--record", options.recordPath,
                 "write the seed, the options and every frame's pointer input to this file")
      ->type_name("FILE");
  auto* replay = cli.add_option("--replay", options.replayPath,
                                "play a recording or crash bundle back (its options, its input; "
                                "a temporary save unless --prefs)")
                     ->type_name("FILE");
  // A replay brings its own input, so it cannot be combined with the built-in player. get_option
  // finds only options already added, so --autoplay must be declared above this line.
  replay->excludes(cli.get_option("--autoplay"));
  cli.add_option("--screen-size", text.screenSize,
                 "window size WxH in points (headless: the screen size)")
      ->check(
          [](const std::string& value) -> std::string {
            // A validator answers an empty string to accept and a message to refuse. The sizes
            // read here are thrown away; ApplyTextOptions reads the accepted text again.
            int w = 0, h = 0;
            return ParseSize(value, w, h) ? "" : "expected WIDTHxHEIGHT, for example 1080x2340";
          },
          "WxH");
  cli.add_option("--safe-area", text.safeArea,
                 "simulated safe area x,y,w,h in pixels (origin bottom-left)")
      ->check(
          [](const std::string& value) -> std::string {
            engine::Rect area;
            return railsketch::ParseSafeArea(value, area)
                       ? ""
                       : "expected x,y,w,h with width and height "
                         "above 0, for example 0,102,1080,2166";
          },
          "x,y,w,h");
}

// Reads the numbers and checks the combinations; the message of the first problem, if any.
std::optional<std::string> ApplyTextOptions(const TextOptions& text,
                                            railsketch::ProgramOptions& options) {
  constexpr int kMaxInt = std::numeric_limits<int>::max();
  if (!text.frames.empty()) {
    const auto value = ParseWhole(text.frames, 0, kMaxInt);
    if (!value) return "--frames must be a whole number, 0 or more";
    options.frames = *value;
  }
  if (!text.seed.empty()) {
    // The seed is read as unsigned 64-bit, so its whole range is open and a minus sign is refused.
    const auto value = ParseWhole(text.seed, uint64_t{0}, std::numeric_limits<uint64_t>::max());
    if (!value) return "--seed must be a whole number, 0 or more";
    options.seed = *value;
  }
  if (!text.stage.empty()) {
    const auto value = ParseWhole(text.stage, 1, railsketch::kStageCount);
    if (!value) return "--stage must be between 1 and " + std::to_string(railsketch::kStageCount);
    options.stage = *value;
  }
  // Since --replay excludes --autoplay, this check and the one for --stages also keep those two
  // options out of a replay.
  if (options.reckless && !options.autoplay) return "--reckless needs --autoplay";
  if (!text.stages.empty()) {
    // Checked before the number is read, so a missing --autoplay is reported first even when the
    // count is bad as well.
    if (!options.autoplay) return "--stages needs --autoplay";
    const auto value = ParseWhole(text.stages, 0, kMaxInt);
    if (!value) return "--stages must be a whole number, 0 or more";
    options.stages = *value;
  }
  if (!text.frameTime.empty()) {
    // Both limits are included: 0.1 passes, while 0.2 or "0.1s" gives the message.
    const auto value = ParseSeconds(text.frameTime, 0.001, 0.1);
    if (!value) return "--frame-time must be between 0.001 and 0.1 seconds";
    options.frameTime = *value;
  }
  // The result can be ignored because the validator has already accepted this same text during the
  // parse.
  if (!text.screenSize.empty())
    ParseSize(text.screenSize, options.screenWidth, options.screenHeight);
  if (!text.safeArea.empty()) {
    engine::Rect area;
    railsketch::ParseSafeArea(text.safeArea, area);
    // Set only when the option was given, so an absent --safe-area stays distinct from any
    // rectangle.
    options.safeArea = area;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  railsketch::ProgramOptions options;
  TextOptions text;
  CLI::App cli{"railsketch: draw a rail route, drive the train"};
  cli.footer(kExitCodes);
  AddOptions(cli, options, text);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp derives from ParseError, so it has to be caught first; otherwise asking for help
    // would end as a usage error. exit prints the help and gives 0.
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // CLI11 has exit codes of its own; going through UsageError gives every bad command line the
    // same code and message form.
    return UsageError(e.what());
  }
  // Runs only after a successful parse, since it relies on the validators having passed. The
  // program starts once no problem is left.
  if (const std::optional<std::string> problem = ApplyTextOptions(text, options))
    return UsageError(*problem);
  return railsketch::RunProgram(options);
}
