/*
 * Puts the kit's process-wide managers, caches, overrides, clock and platform back to their
 * starting state between tests. A reset first ends the running behaviour and the managers, then
 * restores the state beneath them, and clears the test doubles last. If a test environment has
 * registered an engine, the kit is then attached to it again; that pointer is the one thing here a
 * reset leaves alone. Doubles last only until the next reset, so a test installs them after it.
 */
#include <utility>

#include "Managers/AdManager/AdManager.h"
#include "Managers/AdManager/AnalyticsHooks.h"
#include "Managers/AdManager/AudioHooks.h"
#include "Managers/AdManager/MAXAds/MAXAdsPlugin.h"
#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "Managers/AudioManager/AudioManager.h"
#include "Managers/Config/AppConfig.h"
#include "Managers/Config/AudioConfig.h"
#include "Managers/Core/Clock.h"
#include "Managers/Core/ManagerModuleCache.h"
#include "Managers/Core/ManagersBehaviour.h"
#include "Managers/Core/Platform.h"
#include "Managers/FirebaseAnalytics/Firebase.h"
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializer.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin.h"
#include "Managers/GDPRConsentManager/MAXAdsModuleBehaviour.h"
#include "Managers/IAPManager/IAPManager.h"
#include "Managers/IAPManager/IAPProductIdConverter.h"
#include "Managers/NotificationManager/NotificationManager.h"
#include "Managers/Platform/PlatformParts.h"
#include "Managers/RemoteConfig/FirebaseRemoteConfig.h"
#include "Managers/RemoteConfig/FirebaseRemoteConfigBehaviour.h"
#include "Managers/RemoteConfig/MAXRemoteConfig.h"
#include "Managers/TrackingManager/TrackingManager.h"
#include "engine/core/GameObject.h"
#include "tests/support/KitTestSupport.h"

namespace Velunor {

// Users before what they use: the managers hold modules from the cache, the modules hold
// platform parts and the consent module, the remote configurations read the SDK state.
void KitTestAccess::RestoreAll() {
  // Routines first: a retry waiting in the scheduler must not resume into a freed module.
  if (MAXAdsModuleBehaviour* behaviour = MAXAdsModuleBehaviour::Instance())
    engine::GameObject::DestroyImmediate(&behaviour->gameObject());

  // Nothing enumerates the managers, so a manager type added to the kit needs its own line here.
  ForgetManager<AdManager>();
  ForgetManager<AnalyticsManager>();
  ForgetManager<TrackingManager>();
  ForgetManager<IAPManager>();
  ForgetManager<NotificationManager>();
  ForgetManager<AudioManager>();
  FirebaseRemoteConfig::restoreInitialState();
  MAXRemoteConfig::restoreInitialState();
  ManagerModuleCache::restoreInitialState();
  GDPRConsentManager::restoreInitialState();
  MAXAdsInitializer::restoreInitialState();
  Firebase::restoreInitialState();
  IAPProductIdConverter::restoreInitialState();
  ManagersBehaviour::restoreInitialState();
  // The base is a template with separate state for each behaviour type, so each type needs its own
  // call.
  MainThreadBehaviour<MAXAdsModuleBehaviour>::restoreInitialState();
  MainThreadBehaviour<FirebaseRemoteConfigBehaviour>::restoreInitialState();
  AppConfig::restoreInitialState();
  AudioConfig::restoreInitialState();

  AnalyticsHooks::ClearOverride();
  AudioHooks::ClearOverride();
  PartOverride<MAXAdsPlugin>::Set(nullptr);
  PartOverride<MAXAdsInitializerPlugin>::Set(nullptr);
  PartOverride<GDPRConsentMAXAdsPlugin>::Set(nullptr);
  Clock::ClearFake();
  Platform::Set(Platform::Kind::Desktop);
}

namespace {
// Not owned. Whoever registers an engine must pass null before destroying it, or the next reset
// attaches the kit to a dead engine.
engine::EngineContext* g_keptEngine = nullptr;
}

void ResetKitForTests() {
  KitTestAccess::RestoreAll();
  // Must follow RestoreAll, which resets ManagersBehaviour and would undo an attachment made
  // earlier.
  if (g_keptEngine) ManagersBehaviour::AttachTo(*g_keptEngine);
}

// Only stores the pointer; the kit is attached at the next ResetKitForTests.
void KeepKitAttachedForTests(engine::EngineContext* engine) { g_keptEngine = engine; }

// Sets all three parts at once: a factory left null clears an earlier double of that part instead
// of keeping it, so doubles meant to work together go in one call.
void OverridePlatformPartsForTests(PlatformPartFactories factories) {
  PartOverride<MAXAdsPlugin>::Set(std::move(factories.maxAdsPlugin));
  PartOverride<MAXAdsInitializerPlugin>::Set(std::move(factories.maxAdsInitializerPlugin));
  PartOverride<GDPRConsentMAXAdsPlugin>::Set(std::move(factories.gdprConsentMAXAdsPlugin));
}

}  // namespace Velunor
