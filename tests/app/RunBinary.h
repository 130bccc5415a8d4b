#pragma once
// Test helper: runs the railsketch binary with arguments, as a player or CI would, and
// collects its standard output and error together.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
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

// The binary started in the background, for tests that act on it while it runs (signals).
// The output is read as it comes; a run that outlives its deadline is killed, never waited
// for forever.
class RunningBinary {
 public:
  explicit RunningBinary(const std::string& args, const std::string& environment = "") {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::dup2(fds[1], STDERR_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      // exec, so that the pid is the binary's own and signals reach it, not a shell.
      const std::string cmd = environment + (environment.empty() ? "" : " ") + "exec " +
                              std::string(RAILSKETCH_BINARY) + " " + args;
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    fd_ = fds[0];
  }
  ~RunningBinary() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  RunningBinary(const RunningBinary&) = delete;
  RunningBinary& operator=(const RunningBinary&) = delete;

  bool started() const { return pid_ > 0 && fd_ >= 0; }
  const std::string& output() const { return output_; }

  // Reads until the output holds `text`; false at the end of the output or the deadline.
  bool ReadUntil(const std::string& text, std::chrono::seconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (output_.find(text) == std::string::npos)
      if (!ReadSome(until)) return false;
    return true;
  }

  void Signal(int signal) const { ::kill(pid_, signal); }

  // Reads the rest and reaps the process; killed at the deadline (exit code -1 then).
  RunResult Wait(std::chrono::seconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (ReadSome(until)) {
    }
    int status = 0;
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      return {-1, output_ + "\n(killed: still running at the deadline)"};
    }
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output_};
  }

 private:
  // False at the end of the output or the deadline.
  bool ReadSome(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    std::array<char, 4096> buf;
    const ssize_t n = ::read(fd_, buf.data(), buf.size());
    if (n <= 0) return false;
    output_.append(buf.data(), static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string output_;
};
