/*
 * Keeps what a crash report needs ready in static storage and writes it out when a run fails.
 * While a CrashBundle lives, a log sink copies each line into a ring of 64 fixed slots, and the
 * globals point at the recorder and the formatted path. A fatal signal reaches OnFatalSignal and a
 * caught error reaches CrashBundle::Write; both go through WriteBundle and then Report. The
 * injected faults at the end exercise these paths on demand.
 */
#include "app/CrashBundle.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "app/Replay.h"
#include "engine/core/GameObject.h"

namespace railsketch {
namespace {

// The last log lines, each cut to one line of at most kLineBytes.
constexpr int kLines = 64;
// Longer lines are cut at this many bytes.
constexpr size_t kLineBytes = 480;
// The text has no terminating zero, so readers must go by length.
struct LogSlot {
  char text[kLineBytes];
  std::atomic<size_t> length{0};
};
std::array<LogSlot, kLines> g_log;
std::atomic<uint64_t> g_logNext{0};

class LogRingSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  // base_sink calls this with its mutex held, so there is one writer at a time and a relaxed load
  // of the index is enough.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    const uint64_t index = g_logNext.load(std::memory_order_relaxed);
    LogSlot& slot = g_log[index % kLines];
    slot.length.store(0, std::memory_order_release);
    size_t n = 0;
    for (const char c : formatted) {
      if (n == kLineBytes) break;
      // Line breaks become spaces so that one message stays behind one "# " in the bundle; the
      // loop below then trims the trailing ones.
      slot.text[n++] = c == '\n' || c == '\r' ? ' ' : c;
    }
    while (n > 0 && slot.text[n - 1] == ' ') --n;
    slot.length.store(n, std::memory_order_release);
    g_logNext.store(index + 1, std::memory_order_release);
  }
  void flush_() override {}
};

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};
// Entry i belongs to kSignals[i]; the destructor relies on this pairing.
struct sigaction g_previous[std::size(kSignals)];
char g_path[4096];
const ReplayRecorder* g_recorder = nullptr;
std::shared_ptr<LogRingSink> g_sink;
// 64 KiB of static memory, because a handler for a stack overflow cannot run on the exhausted
// stack.
alignas(16) char g_altStack[1 << 16];
stack_t g_previousStack{};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    default: return "signal";
  }
}

// Loops because write may take only part of the data. An interrupted call is repeated; any other
// error, or a count of zero, ends the attempt.
void Put(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}
void Put(int fd, const char* text) { Put(fd, text, std::strlen(text)); }
void PutInt(int fd, long long value) {
  char buffer[24];
  char* end = buffer + sizeof buffer;
  char* at = end;
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also handles the smallest long long, whose positive value does
  // not fit the signed type.
  unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value)
                                  : static_cast<unsigned long long>(value);
  // Digits are filled in from the end of the buffer; do-while makes 0 print one digit.
  do {
    *--at = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  if (negative) *--at = '-';
  Put(fd, at, static_cast<size_t>(end - at));
}

// Async-signal-safe: open, write and close only.
bool WriteBundle(const char* reason) {
  // No live bundle, or a path that was too long, means there is nowhere to write.
  if (!g_recorder || g_path[0] == 0) return false;
  // O_TRUNC lets a later bundle of the same run replace the earlier one; O_NOFOLLOW makes the open
  // fail if the path is a symbolic link.
  const int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const char* data = g_recorder->Data();
  const size_t size = g_recorder->Size();
  if (data) Put(fd, data, size);
  // The crash line must start on a line of its own even if the recording ends mid-line.
  if (size > 0 && data && data[size - 1] != '\n') Put(fd, "\n");
  Put(fd, "crash ");
  PutInt(fd, g_recorder->CurrentFrame());
  Put(fd, " ");
  Put(fd, reason);
  Put(fd, "\n# the last log lines\n");
  const uint64_t next = g_logNext.load(std::memory_order_acquire);
  for (uint64_t i = next > kLines ? next - kLines : 0; i < next; ++i) {
    const LogSlot& slot = g_log[i % kLines];
    Put(fd, "# ");
    Put(fd, slot.text, slot.length.load(std::memory_order_acquire));
    Put(fd, "\n");
  }
  return ::close(fd) == 0;
}

void Report(const char* what, bool written) {
  Put(STDERR_FILENO, "railsketch: ");
  Put(STDERR_FILENO, what);
  Put(STDERR_FILENO, " at frame ");
  PutInt(STDERR_FILENO, g_recorder ? g_recorder->CurrentFrame() : -1);
  Put(STDERR_FILENO, written ? "; crash bundle written to " : "; the crash bundle could not be written to ");
  Put(STDERR_FILENO, g_path);
  Put(STDERR_FILENO, "\n");
}

// Game code gone wrong: throws from every Update.
class InjectedFaultBehaviour final : public engine::Component {
 protected:
  void Update() override { throw std::runtime_error("injected fault in a component's Update"); }
};

void OnFatalSignal(int signal) {
  // SA_RESETHAND has put the default action back: a fault inside this handler ends the
  // process instead of looping.
  const char* name = SignalName(signal);
  char what[40] = "fatal signal ";
  std::strncat(what, name, sizeof what - std::strlen(what) - 1);
  // The argument is evaluated first, so the bundle is written before standard error mentions it.
  // The raise that follows lets the process end by the original signal.
  Report(what, WriteBundle(name));
  ::raise(signal);
}

}  // namespace

std::filesystem::path CrashBundlePath(const std::filesystem::path& directory) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  std::snprintf(name, sizeof name, "crash-%04d%02d%02d-%02d%02d%02d-%d.rec", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(::getpid()));
  return directory / name;
}

CrashBundle::CrashBundle(const std::filesystem::path& file, const ReplayRecorder& recorder)
    : file_(file) {
  const std::string path = file.string();
  // A path that does not fit becomes empty instead of being cut, so no file appears under a wrong
  // name.
  std::snprintf(g_path, sizeof g_path, "%s", path.size() < sizeof g_path ? path.c_str() : "");
  // Only the address is kept, so the recorder must outlive this object.
  g_recorder = &recorder;
  g_logNext.store(0);
  g_sink = std::make_shared<LogRingSink>();
  if (auto logger = spdlog::default_logger()) logger->sinks().push_back(g_sink);

  stack_t stack{};
  stack.ss_sp = g_altStack;
  stack.ss_size = sizeof g_altStack;
  ::sigaltstack(&stack, &g_previousStack);
  struct sigaction action{};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
}

CrashBundle::~CrashBundle() {
  // Handlers go back first, while the recorder and path they read are still set.
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  ::sigaltstack(&g_previousStack, nullptr);
  if (auto logger = spdlog::default_logger()) {
    auto& sinks = logger->sinks();
    for (auto it = sinks.begin(); it != sinks.end(); ++it)
      if (*it == g_sink) {
        sinks.erase(it);
        break;
      }
  }
  g_sink.reset();
  g_recorder = nullptr;
  g_path[0] = 0;
}

bool CrashBundle::Write(const std::string& reason) {
  std::string line = reason;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  // Line breaks were replaced above because the reason shares one line with the frame number.
  const bool written = WriteBundle(line.c_str());
  Report(line.c_str(), written);
  return written;
}

std::optional<InjectedFault> ParseInjectedFault(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const size_t colon = text.find(':');
  InjectedFault fault;
  try {
    size_t used = 0;
    fault.frame = std::stoi(text.substr(0, colon), &used);
    // The number must fill everything before the colon: "120:segv" uses 3 characters and the colon
    // is at 3, but "12x:segv" uses only 2 and is refused. The catch below turns this and stoi's
    // own errors into one message.
    if (used != colon) throw std::invalid_argument("frame");
  } catch (const std::exception&) {
    throw std::invalid_argument("\"" + text + "\": expected FRAME:KIND, for example 120:segv");
  }
  fault.kind = colon == std::string::npos ? "" : text.substr(colon + 1);
  static const char* const kinds[] = {"throw", "update", "segv", "abort", "fpe", "bus", "ill"};
  bool known = false;
  for (const char* kind : kinds) known = known || fault.kind == kind;
  if (fault.frame < 0 || !known)
    throw std::invalid_argument(
        "\"" + text +
        "\": expected FRAME:KIND with KIND throw, update, segv, abort, fpe, bus or ill");
  return fault;
}

void RaiseInjectedFault(engine::EngineContext& engine, const InjectedFault& fault) {
  if (fault.kind == "throw")
    throw std::runtime_error("injected fault");
  if (fault.kind == "update") {
    engine::GameObject& object = engine::GameObject::Create(engine, "InjectedFault");
    // The faulty object has to survive scene changes to keep throwing.
    engine::GameObject::DontDestroyOnLoad(object);
    object.addComponent<InjectedFaultBehaviour>();
  }
  if (fault.kind == "segv") ::raise(SIGSEGV);
  if (fault.kind == "abort") std::abort();
  if (fault.kind == "fpe") ::raise(SIGFPE);
  if (fault.kind == "bus") ::raise(SIGBUS);
  if (fault.kind == "ill") ::raise(SIGILL);
}

}  // namespace railsketch
