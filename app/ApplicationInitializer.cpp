/*
 * Applies the engine settings, then starts the ad, analytics and attribution managers and finally
 * sound. A process-wide flag guards the whole sequence, so the engine passed to the first call is
 * the one that gets configured.
 */
#include "app/ApplicationInitializer.h"

#include "Managers/AdManager/AdManager.h"
#include "Managers/AdManager/MAXAds/MAXAdsModule.h"
#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "Managers/AudioManager/AudioManager.h"
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsModule.h"
#include "Managers/TrackingManager/AdjustModule.h"
#include "Managers/TrackingManager/TrackingManager.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "services/SoundService.h"

namespace Game {
namespace {
// A plain flag without synchronisation, so calls must not overlap on several threads.
bool g_hasRun = false;
}

void ApplicationInitializer::Initialize(engine::EngineContext& engine) {
  if (g_hasRun) return;
  // Set before the work begins, so a nested call returns at once and a start that throws part way
  // is not repeated by the next call.
  g_hasRun = true;
  engine::Time& time = engine.time();
  time.setVSyncCount(0);
  time.setTargetFrameRate(60);
  engine.input().setMultiTouchEnabled(false);
  Velunor::ModuleManagerBase<Velunor::AdManager, Velunor::AdModule>::Initialize<
      Velunor::MAXAdsModule>();
  Velunor::MultiModuleManagerBase<Velunor::AnalyticsManager, Velunor::AnalyticsModule>::Initialize<
      Velunor::FirebaseAnalyticsModule>();
  Velunor::MultiModuleManagerBase<Velunor::TrackingManager, Velunor::TrackingModule>::Initialize<
      Velunor::AdjustModule>();
  // Sound is ours on top of the kit's three: without it the game stays silent.
  Velunor::AudioManager::Initialize();
  SoundService::StartMusic();
}

bool ApplicationInitializer::HasRun() { return g_hasRun; }

// Clears the flag alone; managers already started are left as they are.
void ApplicationInitializer::ResetForTests() { g_hasRun = false; }

}  // namespace Game
