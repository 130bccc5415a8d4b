#pragma once
// Test helper: runs the railsketch binary with arguments, as a player or CI would, and
// collects its standard output and error together.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

struct RunResult {
  int exitCode;
  std::string output;
};

// `environment` is prefixed to the command ("SDL_VIDEODRIVER=offscreen").
inline RunResult RunBinary(const std::string& args, const std::string& environment = "") {
  const std::string cmd = environment + (environment.empty() ? "" : " ") +
                          std::string(RAILSKETCH_BINARY) + " " + args + " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), out};
}
