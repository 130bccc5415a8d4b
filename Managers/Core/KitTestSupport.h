#pragma once
// For tests only: returns every kit singleton to its state at process start (no managers,
// no modules, no consent decision, no hidden objects, the SDK not started, the cached
// configuration dropped, the system clock and the desktop platform). Cancels the kit's
// routines first, so nothing resumes into freed state. Main thread.
#include <functional>
#include <memory>

namespace Velunor {

class MAXAdsPlugin;
class MAXAdsInitializerPlugin;
class GDPRConsentMAXAdsPlugin;

void ResetKitForTests();

// Test doubles for the platform parts: a set factory replaces the platform's choice until
// the next ResetKitForTests. Install them before anything creates the part.
struct PlatformPartFactories {
  std::function<std::unique_ptr<MAXAdsPlugin>()> maxAdsPlugin = nullptr;
  std::function<std::unique_ptr<MAXAdsInitializerPlugin>()> maxAdsInitializerPlugin = nullptr;
  std::function<std::unique_ptr<GDPRConsentMAXAdsPlugin>()> gdprConsentMAXAdsPlugin = nullptr;
};
void OverridePlatformPartsForTests(PlatformPartFactories factories);

}  // namespace Velunor
