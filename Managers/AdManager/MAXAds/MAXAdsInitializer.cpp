/*
 * Keeps one shared initializer plugin and a started flag, and forwards each call to that plugin.
 * Every entry point goes through state(), which creates the plugin on demand, so the first call
 * may be any of them and a reset simply leads to a new plugin on the next call.
 */
#include "Managers/AdManager/MAXAds/MAXAdsInitializer.h"

#include <memory>

#include "Managers/AdManager/MAXAds/MAXAdsInitializerPlugin.h"
#include "Managers/AdManager/MAXAds/MAXAdsModuleBehaviour.h"
#include "Managers/Core/KitReset.h"
#include "Managers/Platform/PlatformParts.h"

namespace Velunor {
namespace {

struct InitializerState {
  std::unique_ptr<MAXAdsInitializerPlugin> plugin;
  bool initializeStarted = false;
};

InitializerState& state() {
  InitializerState& s = KitStatic<InitializerState>([](auto& state) {
    state.plugin.reset();
    state.initializeStarted = false;
  });
  if (!s.plugin) s.plugin = CreateMAXAdsInitializerPlugin();
  return s;
}

}  // namespace

MAXAdsInitializerPlugin& MAXAdsInitializer::Plugin() { return *state().plugin; }

void MAXAdsInitializer::Initialize() {
  InitializerState& s = state();
  if (s.initializeStarted) return;
  MAXAdsModuleBehaviour::Initialize();
  // Set before the plugin runs, so a nested or repeated Initialize returns early instead of
  // starting the plugin twice.
  s.initializeStarted = true;
  s.plugin->Initialize();
}

void MAXAdsInitializer::InvokeAfterInitialize(std::function<void()> action) {
  state().plugin->InvokeAfterInitialize(std::move(action));
}

EEAStatus MAXAdsInitializer::GetEEAStatus() { return state().plugin->GetEEAStatus(); }
bool MAXAdsInitializer::IsInitialized() { return state().plugin->IsInitialized(); }
bool MAXAdsInitializer::IsInitializeStarted() { return state().initializeStarted; }

}  // namespace Velunor
