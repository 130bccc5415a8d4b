// Time from starting the game as a process to its first presented frame, side by side with an
// empty SDL + OpenGL ES program (bench/start) started the same way: they alternate within each
// iteration, so load on the machine falls on both. All run offscreen with a library preloaded
// that reports the first SDL_GL_SwapWindow on a pipe (bench/start/FirstPresentMarker.cpp);
// what a program does after it is not timed.
//
// Counters: game_ms and empty_ms are the medians of the iterations, ratio is game / empty;
// *_cpu_ms the median processor time of a whole run (user and system, to its exit), which
// load on the machine changes less than the time to the first frame.
// RAILSKETCH_START_BENCH_BASELINE=<another build of the game> times that one as well, in the
// same alternation (baseline_ms, baseline_ratio): a before and after in one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using StartClock = std::chrono::steady_clock;

struct StartTimes {
  double toFirstFrame = -1;  // seconds from the spawn; negative when it never presented
  double processor = 0;      // seconds of user and system time of the whole run
};

// Spawns `argv` and waits for the byte on its first-frame pipe, then for its exit.
StartTimes TimeStart(const std::vector<std::string>& argv) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  // The writing end alone is inherited, at a number of its own.
  const int childFd = ::fcntl(fds[1], F_DUPFD, 10);
  ::close(fds[1]);
  if (childFd < 0) {
    ::close(fds[0]);
    return {};
  }

  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("SDL_VIDEODRIVER=") || entry.starts_with("SDL_AUDIODRIVER=") ||
        entry.starts_with("LD_PRELOAD=") || entry.starts_with("RAILSKETCH_FIRST_FRAME_FD="))
      continue;
    envText.push_back(entry);
  }
  envText.push_back("SDL_VIDEODRIVER=offscreen");
  envText.push_back("SDL_AUDIODRIVER=dummy");
  envText.push_back(std::string("LD_PRELOAD=") + RAILSKETCH_FIRST_PRESENT_LIBRARY);
  envText.push_back("RAILSKETCH_FIRST_FRAME_FD=" + std::to_string(childFd));
  std::vector<char*> env;
  for (std::string& entry : envText) env.push_back(entry.data());
  env.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& arg : args) argp.push_back(arg.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  const StartClock::time_point start = StartClock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(childFd);
  if (spawned != 0) {
    ::close(fds[0]);
    return {};
  }
  char marker = 0;
  ssize_t got = 0;
  do {
    got = ::read(fds[0], &marker, 1);
  } while (got < 0 && errno == EINTR);
  const StartClock::time_point presented = StartClock::now();
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (got != 1) return {};
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {std::chrono::duration<double>(presented - start).count(),
          seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Program {
  const char* counter;  // its median's counter, "<counter>_ms"
  std::vector<std::string> argv;
  std::vector<double> seconds;
  std::vector<double> processor;
};

void BM_StartToFirstFrame(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("railsketch-start-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto gameArgs = [&](const std::string& binary, const char* save) {
    return std::vector<std::string>{binary, "--frames", "1", "--screen-size", "540x960",
                                    "--prefs", (dir / save).string()};
  };
  std::vector<Program> programs;
  programs.push_back({"empty", {RAILSKETCH_EMPTY_GLES_BINARY}, {}, {}});
  programs.push_back({"game", gameArgs(RAILSKETCH_BINARY, "game.json"), {}, {}});
  if (const char* baseline = std::getenv("RAILSKETCH_START_BENCH_BASELINE");
      baseline != nullptr && baseline[0] != '\0')
    programs.push_back({"baseline", gameArgs(baseline, "baseline.json"), {}, {}});
  // Once each untimed: the files in the page cache, the saves made (a first run writes one).
  for (Program& p : programs) {
    if (TimeStart(p.argv).toFirstFrame < 0) {
      state.SkipWithError((p.argv[0] + " did not reach its first frame (no offscreen GL ES?)").c_str());
      std::filesystem::remove_all(dir);
      return;
    }
  }
  size_t round = 0;
  for (auto _ : state) {
    // A different one first each round, so none always follows the same one's exit.
    for (size_t k = 0; k < programs.size(); ++k) {
      Program& p = programs[(round + k) % programs.size()];
      const StartTimes t = TimeStart(p.argv);
      if (t.toFirstFrame < 0) {
        state.SkipWithError((p.argv[0] + " did not reach its first frame").c_str());
        break;
      }
      p.seconds.push_back(t.toFirstFrame);
      p.processor.push_back(t.processor);
    }
    ++round;
    if (programs[1].seconds.size() == round) state.SetIterationTime(programs[1].seconds.back());
  }
  std::filesystem::remove_all(dir);
  for (const Program& p : programs)
    if (p.seconds.size() != round) return;
  const double empty = Median(programs[0].seconds);
  for (const Program& p : programs) {
    const double median = Median(p.seconds);
    state.counters[std::string(p.counter) + "_ms"] = median * 1000;
    state.counters[std::string(p.counter) + "_cpu_ms"] = Median(p.processor) * 1000;
    if (&p != &programs[0])
      state.counters[std::string(p.counter) == "game" ? "ratio" : std::string(p.counter) + "_ratio"] =
          median / empty;
  }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
