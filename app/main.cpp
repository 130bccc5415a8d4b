// railsketch: the game's one binary. See README for the run modes.
#include <CLI/CLI.hpp>

#include "app/Program.h"

int main(int argc, char** argv) {
  railsketch::ProgramOptions options;
  CLI::App cli{"railsketch: draw a rail route, drive the train"};
  cli.add_flag("--headless", options.headless, "no window, no audio, no GL; 1/60 s per frame");
  cli.add_option("--frames", options.frames, "stop after this many frames (0: run until closed)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--content", options.contentDir, "content directory")->check(CLI::ExistingDirectory);
  cli.add_option("--prefs", options.prefsPath, "preferences file (default: under the XDG data dir)");
  cli.add_option("--log-level", options.logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
  cli.add_option("--seed", options.seed, "seed of the one random source");
  cli.add_option("--scene", options.scene, "first scene to load");
  CLI11_PARSE(cli, argc, argv);
  return railsketch::RunProgram(options);
}
