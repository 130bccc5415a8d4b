#pragma once
// Crash bundles: when an error escapes a frame or a fatal signal arrives (SIGSEGV, SIGABRT,
// SIGFPE, SIGBUS, SIGILL), the recording so far, the crash line and the last log lines are
// written to one file beside the log, and standard error says where. The bundle is itself a
// recording: --replay on it plays the same input up to the same frame.
//
// The signal path does only async-signal-safe work: the path is formatted at start, the
// recording and the log lines sit in buffers written out with write(), and the handler runs
// on its own stack so that a stack overflow can still be reported.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {
class EngineContext;
}

namespace railsketch {

class ReplayRecorder;

// "crash-<UTC yyyymmdd-hhmmss>-<pid>.rec" in `directory`.
std::filesystem::path CrashBundlePath(const std::filesystem::path& directory);

// One per run, on the main thread. Installs the handlers and adds the ring of the last log
// lines to the default logger; the destructor puts back what was there.
class CrashBundle {
 public:
  CrashBundle(const std::filesystem::path& file, const ReplayRecorder& recorder);
  ~CrashBundle();
  CrashBundle(const CrashBundle&) = delete;
  CrashBundle& operator=(const CrashBundle&) = delete;

  // For an error caught on the main thread: writes the bundle with `reason` on its crash
  // line and prints where it went. False when it could not be written.
  bool Write(const std::string& reason);
  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path file_;
};

// A fault forced on purpose, to test the bundles: "FRAME:KIND" with KIND one of throw,
// segv, abort, fpe, bus, ill (read from RAILSKETCH_DEBUG_FAULT). KIND update is no crash:
// it adds a component whose Update throws, to see the game go on without it.
struct InjectedFault {
  int frame = -1;
  std::string kind;
};
// Empty text: none. Throws std::invalid_argument for anything else that is not a fault.
std::optional<InjectedFault> ParseInjectedFault(const std::string& text);
// Raises the fault in `engine` (throws, for "throw"; adds the component, for "update").
void RaiseInjectedFault(engine::EngineContext& engine, const InjectedFault& fault);

}  // namespace railsketch
