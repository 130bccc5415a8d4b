#pragma once
// What every module's platform-part factory shares. Each module makes its own parts (the
// stub on Desktop, the Android part on the Java bridge in both Android kinds), so no caller
// knows which platform it runs on and this layer knows no module above it.
//
// PartOverride<Part> lets a caller put a factory of its own in front of the platform's
// choice (a double for a part whose desktop stub cannot play the SDK's side); each module's
// factory asks it first. Main thread, before anything creates the part.
#include <functional>
#include <memory>
#include <utility>

namespace Velunor {

template <class Part>
class PartOverride {
 public:
  using Factory = std::function<std::unique_ptr<Part>()>;

  // A null factory gives the choice back to the platform.
  static void Set(Factory factory) { factory_() = std::move(factory); }
  // The override's part, or nullptr when none is set.
  static std::unique_ptr<Part> TryCreate() {
    const Factory& factory = factory_();
    return factory ? factory() : nullptr;
  }

 private:
  static Factory& factory_() {
    static auto* const factory = new Factory();  // never freed, like the parts' users
    return *factory;
  }
};

}  // namespace Velunor
