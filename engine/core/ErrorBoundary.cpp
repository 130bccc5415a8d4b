#include "engine/core/ErrorBoundary.h"

#include <atomic>

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"

namespace engine {
namespace {

std::atomic<size_t> g_caught{0};

std::string Describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

// "Update of Game/Train (Train)".
std::string CallbackOf(const Component& component, const char* callback) {
  return fmt::format("{} of {} ({})", callback, component.gameObject().path(),
                     component.typeName());
}

// " (during Update of Game/Train (Train))", or nothing outside component callbacks.
std::string During() {
  const detail::RunningCallback* running = detail::t_runningCallback;
  if (!running) return {};
  const Component* component = running->component.get();
  if (!component)
    return fmt::format(" (during {} of a component since destroyed)", running->callback);
  return " (during " + CallbackOf(*component, running->callback) + ")";
}

// `what()` names the failed code; it runs inside the guard, since building text allocates.
template <class F>
void Log(F&& what, const std::exception_ptr& error, const char* consequence) noexcept {
  ++g_caught;
  try {
    spdlog::error("{} threw: {}; {}", what(), Describe(error), consequence);
  } catch (...) {
    // Logging itself failed (no memory): the count still says something went wrong.
  }
}

}  // namespace

void detail::ReportComponentError(const Handle<Component>& handle, const char* callback) noexcept {
  const std::exception_ptr error = std::current_exception();
  Component* component = handle.get();
  if (!component) {
    Log([&] { return fmt::format("{} of a component that destroyed itself", callback); }, error,
        "it is gone");
    return;
  }
  const bool going = component->isDestroyPending() || std::string_view(callback) == "OnDestroy";
  Log([&] { return CallbackOf(*component, callback); }, error,
      going ? "the component is destroyed all the same" : "the component is disabled");
  // Its own OnDisable runs behind the boundary too; the component is already disabled by
  // then, so a failure there is only logged.
  component->setEnabled(false);
}

void detail::ReportCallbackErrorText(std::string_view origin) noexcept {
  Log([&] { return std::string(origin) + During(); }, std::current_exception(), "it is dropped");
}

void ReportCallbackError(std::string_view origin, const std::exception_ptr& error) noexcept {
  Log([&] { return std::string(origin) + During(); }, error, "it has ended");
}

size_t CaughtErrorCount() { return g_caught.load(); }

}  // namespace engine
