#pragma once
// The test override shared by the ad manager's hooks into other managers: a set of
// operations that, while installed, replaces the real calls. Thread-safe (the analytics
// hooks are called from the SDK's thread).
#include <mutex>
#include <optional>
#include <utility>

namespace Velunor {

template <class Operations>
class HookOverride {
 public:
  static std::optional<Operations> Get() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.overridden;
  }
  static void Set(Operations operations) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.overridden = std::move(operations);
  }
  static void Clear() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.overridden.reset();
  }

 private:
  struct State {
    std::mutex mutex;
    std::optional<Operations> overridden;
  };
  static State& state() {
    static auto* const created = new State();  // never freed: SDK threads may call until exit
    return *created;
  }
};

}  // namespace Velunor
