#pragma once
// What the railsketch binary does, apart from parsing its command line: set up logging,
// preferences and content, load the first scene and run the frame loop.
#include <cstdint>
#include <string>

namespace railsketch {

struct ProgramOptions {
  bool headless = false;
  int frames = 0;
  std::string contentDir;  // empty: the content directory the build was made from
  std::string prefsPath;   // empty: the default under the XDG data directory
  std::string logLevel = "info";
  uint64_t seed = 1;
  std::string scene = "Game";
};

// Returns the process exit code: 0 on success, 2 for bad content or set-up.
int RunProgram(const ProgramOptions& options);

}  // namespace railsketch
