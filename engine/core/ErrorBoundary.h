#pragma once
// The error boundary around user code. Component callbacks, observers, tween callbacks and
// tasks run behind it: an exception escaping one is logged once, with what is known of where
// it came from, the offender is stopped, and the frame goes on.
//   - A component callback (Awake, OnEnable, Start, FixedUpdate, Update, LateUpdate,
//     OnTriggerEnter, OnDisable, OnDestroy, the application notifications): logged with the
//     object's path and the component's type; the component is disabled (OnDisable if it had
//     OnEnable, no updates from then on; enabling it again is the game's decision).
//   - An observer, a tween's callback or setter, a detached task: logged with its origin and,
//     when it ran inside a component callback, that callback; the observer is unsubscribed,
//     the tween killed (a completion or kill callback alone is dropped), the task has ended.
// The dispatchers (the runtime, game objects, physics, subjects, the tween manager, tasks)
// call the guards below; nothing else in the engine catches what user code throws. Frame
// hooks belong to the engine's own facilities: what escapes one ends the frame, and the
// program treats that as a crash. Main thread only.
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

namespace detail {

// The component callback running now, innermost first.
struct RunningCallback {
  Handle<Component> component;
  const char* callback;
  const RunningCallback* outer;
};
inline thread_local const RunningCallback* t_runningCallback = nullptr;

// Both report the exception in flight: call them from a catch handler only.
void ReportComponentError(const Handle<Component>& component, const char* callback) noexcept;
template <class D>
void ReportCallbackError(D& describe) noexcept;
void ReportCallbackErrorText(std::string_view origin) noexcept;

}  // namespace detail

// Runs `call`, which runs `callback` of `component`. Returns false when it threw: the
// exception has been reported and the component disabled.
template <class F>
bool GuardComponentCallback(Component& component, const char* callback, F&& call) noexcept {
  // A handle: the callback may destroy its own component.
  const detail::RunningCallback running{Handle<Component>(&component), callback,
                                        detail::t_runningCallback};
  detail::t_runningCallback = &running;
  try {
    call();
    detail::t_runningCallback = running.outer;
    return true;
  } catch (...) {
    detail::t_runningCallback = running.outer;
    detail::ReportComponentError(running.component, callback);
    return false;
  }
}

// Runs `call`, user code without a component of its own. When it throws, the exception is
// reported with `describe()` (a std::string, built only then) as its origin and false is
// returned: the caller drops what threw.
template <class F, class D>
bool GuardCallback(F&& call, D&& describe) noexcept {
  try {
    call();
    return true;
  } catch (...) {
    detail::ReportCallbackError(describe);
    return false;
  }
}

// Reports a failure caught and kept elsewhere (a detached task's exception) the same way.
void ReportCallbackError(std::string_view origin, const std::exception_ptr& error) noexcept;

// Exceptions the boundary has caught since the process started.
size_t CaughtErrorCount();

template <class D>
void detail::ReportCallbackError(D& describe) noexcept {
  std::string origin;
  try {
    origin = describe();
  } catch (...) {
    // No memory for the text: report what is certain.
  }
  ReportCallbackErrorText(origin.empty() ? std::string_view("a callback") : origin);
}

}  // namespace engine
