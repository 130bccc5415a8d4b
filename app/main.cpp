// railsketch: the game's one binary. See README for the run modes.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/Program.h"

namespace {

bool ParseSize(const std::string& text, int& width, int& height) {
  char x = 0, rest = 0;
  return std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) == 3 && x == 'x' &&
         width > 0 && height > 0;
}

}  // namespace

int main(int argc, char** argv) {
  railsketch::ProgramOptions options;
  CLI::App cli{"railsketch: draw a rail route, drive the train"};
  cli.add_flag("--headless", options.headless, "no window, no audio, no GL; 1/60 s per frame");
  cli.add_option("--frames", options.frames, "stop after this many frames (0: run until closed)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--content", options.contentDir, "content directory")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--prefs", options.prefsPath,
                 "preferences file (default: under the XDG data dir)");
  cli.add_option("--log-level", options.logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
  cli.add_option("--seed", options.seed, "seed of the one random source");
  cli.add_option("--scene", options.scene, "first scene to load");
  cli.add_option("--screenshot", options.screenshotPath,
                 "render the frames (60 unless --frames says) and write the last one as PNG");
  cli.add_flag("--autoplay", options.autoplay,
               "the built-in player draws the routes, drives the train and taps through panels");
  cli.add_option("--stages", options.stages,
                 "with --autoplay: stop after this many finished plays (a retry counts)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--stage", options.stage,
                 "start at this stage (1-based) whatever the stored progress says")
      ->check(CLI::PositiveNumber);
  cli.add_flag("--reset-progress", options.resetProgress, "forget the stored progress first");
  cli.add_flag("--check-content", options.checkContent,
               "check that every stage's content is complete, print the problems and exit");
  cli.add_flag("--fixed-step", options.fixedStep,
               "window runs advance exactly --frame-time a frame, unpaced (repeatable pictures)");
  cli.add_option("--frame-time", options.frameTime,
                 "seconds per frame of --headless and --fixed-step runs (default 1/60)")
      ->check(CLI::Range(0.001, 0.1));
  cli.add_flag("--mute", options.mute, "no sound");
  cli.add_option("--record", options.recordPath,
                 "write the seed, the options and every frame's pointer input to this file");
  auto* replay = cli.add_option("--replay", options.replayPath,
                                "play a recording or crash bundle back (its options, its input; "
                                "a temporary save unless --prefs)");
  replay->excludes(cli.get_option("--autoplay"));
  std::string screenSize, safeArea;
  cli.add_option("--screen-size", screenSize,
                 "window size WxH in points (headless: the screen size)")
      ->check(
          [](const std::string& text) -> std::string {
            int w = 0, h = 0;
            return ParseSize(text, w, h) ? "" : "expected WIDTHxHEIGHT, for example 1080x2340";
          },
          "WxH");
  cli.add_option("--safe-area", safeArea,
                 "simulated safe area x,y,w,h in pixels (origin bottom-left)")
      ->check(
          [](const std::string& text) -> std::string {
            engine::Rect area;
            return railsketch::ParseSafeArea(text, area) ? ""
                                                         : "expected x,y,w,h with width and height "
                                                           "above 0, for example 0,102,1080,2166";
          },
          "x,y,w,h");
  CLI11_PARSE(cli, argc, argv);
  if (!screenSize.empty()) ParseSize(screenSize, options.screenWidth, options.screenHeight);
  if (!safeArea.empty()) {
    engine::Rect area;
    railsketch::ParseSafeArea(safeArea, area);
    options.safeArea = area;
  }
  return railsketch::RunProgram(options);
}
