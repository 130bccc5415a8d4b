#pragma once
// For tests only: returns every kit singleton to its state at process start (no managers,
// no modules, no consent decision, no hidden objects, the SDK not started, the cached
// configuration dropped, no platform-part doubles, the system clock and the desktop
// platform). Cancels the kit's routines first, so nothing resumes into freed state. Main
// thread.
//
// The application never restarts its kit, so the kit carries no reset of its own: each
// piece of process-lived state has a private restoreInitialState (or, for managers, its
// instance) that only KitTestAccess, a friend, reaches.
#include <functional>
#include <memory>

#include "Managers/Core/ManagerBase.h"

namespace engine {
class EngineContext;
}

namespace Velunor {

class MAXAdsPlugin;
class MAXAdsInitializerPlugin;
class GDPRConsentMAXAdsPlugin;

struct KitTestAccess {
  // Drops manager T's instance; ResetKitForTests does it for the kit's own managers, a test
  // that defines managers of its own drops them itself.
  template <class T>
  static void ForgetManager() {
    ManagerBase<T>::instance_.reset();
  }
  static void RestoreAll();
};

void ResetKitForTests();

// The engine a test environment keeps for its whole life: every ResetKitForTests attaches
// the kit to it again, as the application does at start. Null (the default) leaves the kit
// attached to no engine after a reset.
void KeepKitAttachedForTests(engine::EngineContext* engine);

// Test doubles for the platform parts: a set factory replaces the platform's choice until
// the next ResetKitForTests. Install them before anything creates the part.
struct PlatformPartFactories {
  std::function<std::unique_ptr<MAXAdsPlugin>()> maxAdsPlugin = nullptr;
  std::function<std::unique_ptr<MAXAdsInitializerPlugin>()> maxAdsInitializerPlugin = nullptr;
  std::function<std::unique_ptr<GDPRConsentMAXAdsPlugin>()> gdprConsentMAXAdsPlugin = nullptr;
};
void OverridePlatformPartsForTests(PlatformPartFactories factories);

}  // namespace Velunor
