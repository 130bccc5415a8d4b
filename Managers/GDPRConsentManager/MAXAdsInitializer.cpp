/*
 * Holds the process's one initializer part and starts it once. The public calls reach the part
 * through state(), which creates it on demand, so work can be queued before Initialize has run.
 */
#include "Managers/GDPRConsentManager/MAXAdsInitializer.h"

#include <memory>

#include "Managers/GDPRConsentManager/GDPRConsentPlatformParts.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin.h"
#include "Managers/GDPRConsentManager/MAXAdsModuleBehaviour.h"

namespace Velunor {
namespace {

struct InitializerState {
  std::unique_ptr<MAXAdsInitializerPlugin> plugin;
  bool initializeStarted = false;
};

// Gives the state without creating a part, so restoreInitialState does not build one just to
// destroy it.
InitializerState& storage() {
  static auto* const created = new InitializerState();  // never freed: SDK callbacks may come
  return *created;
}

InitializerState& state() {
  InitializerState& s = storage();
  if (!s.plugin) s.plugin = CreateMAXAdsInitializerPlugin();
  return s;
}

}  // namespace

MAXAdsInitializerPlugin& MAXAdsInitializer::Plugin() { return *state().plugin; }

void MAXAdsInitializer::Initialize() {
  InitializerState& s = state();
  if (s.initializeStarted) return;
  // Must come before the part starts: a part may report ready inside its own Initialize, as the
  // stub does, and that report posts work through MAXAdsModuleBehaviour.
  MAXAdsModuleBehaviour::Initialize();
  s.initializeStarted = true;
  s.plugin->Initialize();
}

void MAXAdsInitializer::InvokeAfterInitialize(std::function<void()> action) {
  state().plugin->InvokeAfterInitialize(std::move(action));
}

EEAStatus MAXAdsInitializer::GetEEAStatus() { return state().plugin->GetEEAStatus(); }
bool MAXAdsInitializer::IsInitialized() { return state().plugin->IsInitialized(); }
// Becomes true as soon as a start is attempted; IsInitialized waits for the SDK's report.
bool MAXAdsInitializer::IsInitializeStarted() { return state().initializeStarted; }

void MAXAdsInitializer::restoreInitialState() {
  InitializerState& s = storage();
  s.plugin.reset();
  s.initializeStarted = false;
}

}  // namespace Velunor
