#pragma once
// The kit's process-wide state (manager instances, the module cache, the consent decision,
// hidden objects, queues) lives for the whole process in the application. Tests need a
// clean kit per test, so each piece of that state registers here how to forget itself.
// Hooks only drop their own state and never call into other kit singletons, so the order
// in which they run does not matter.
#include <functional>

namespace Velunor {

// Adds a hook that ResetKitForTests runs. Call once per piece of state (first use).
void AddKitResetHook(std::function<void()> hook);

// Process-lived kit state: made on first use and never freed (the vendor SDKs' threads may
// still reach it while the process ends); ResetKitForTests runs `reset` on it. Each call
// site holds its own piece of state, told apart by the type of its reset lambda.
template <class T, class Reset>
T& KitStatic(Reset reset) {
  static T* const state = [&] {
    T* created = new T();
    AddKitResetHook([created, reset] { reset(*created); });
    return created;
  }();
  return *state;
}

}  // namespace Velunor
