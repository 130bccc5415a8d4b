/*
 * Keeps the decision, the waiting callbacks and the consent module in one process-wide
 * ConsentState. Initialize tries the configuration, then the saved answer, then the module, and
 * whichever settles the matter calls consentComplete, which stores the result and runs the queue.
 * The module may answer later, so Initialize can return while IsDecided() is still false.
 */
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "Managers/Config/AppConfig.h"
#include "Managers/Core/KitPreferences.h"
#include "Managers/GDPRConsentManager/GDPRConsentModule.h"
#include "Managers/GDPRConsentManager/GDPRConsentModuleRegistry.h"
#include "engine/core/Preferences.h"

namespace Velunor {
namespace {

// lockObj guards the queue, the module pointer and the decision. initializeRan is read and set
// outside it, so Initialize belongs to the start-up thread.
struct ConsentState {
  std::recursive_mutex lockObj;
  std::vector<std::function<void(bool)>> consentedCallbackQueue;
  std::unique_ptr<GDPRConsentModule> module;
  bool initialized = false;
  bool consentStatus = false;
  bool initializeRan = false;  // Initialize is a once-per-process entry point
};

ConsentState& state() {
  static auto* const created = new ConsentState();  // never freed: SDK callbacks may come
  return *created;
}

engine::Preferences* preferences() {
  return KitPreferences("GDPRConsentManager", "the consent answer is not kept");
}

}  // namespace

void GDPRConsentManager::Initialize() {
  ConsentState& s = state();
  if (s.initializeRan) {
    spdlog::warn("GDPRConsentManager: Initialize runs once per process; ignored");
    return;
  }
  // Set before any work, so a consent callback that calls Initialize again is turned away above.
  s.initializeRan = true;

  const std::shared_ptr<AppConfig> config = AppConfig::Instance();
  const PrivacySettingConfig privacy = config ? config->PrivacySetting : PrivacySettingConfig{};
  // This path creates no module, so Module() stays null and GetSavedData and GetEEAStatus answer
  // None, although ConsentStatus() is true.
  if (!privacy.GDPREnabled) {
    consentComplete(true);
    return;
  }
  {
    std::lock_guard lock(s.lockObj);
    s.module = GDPRConsentModuleRegistry::Create(privacy.GDPRConsentModuleClass);
  }
  if (!s.module) {
    spdlog::error(
        "GDPRConsentManager: no consent module class named '{}' "
        "(AppConfig field PrivacySetting.GDPRConsentModuleClass); proceeding without consent",
        privacy.GDPRConsentModuleClass);
    consentComplete(false);
    return;
  }
  // The module starts even when a saved answer makes the question needless; with the MAX module
  // this is what starts the SDK. The pointer must be set before GetSavedData, which returns None
  // without a module.
  s.module->Initialize();

  const PrivacyStatus saved = GetSavedData();
  if (saved == PrivacyStatus::Allowed) {
    consentComplete(true);
    return;
  }
  // Any stored number other than Allowed and None lands here, so a saved Rejected gives false
  // without showing the dialog again.
  if (saved != PrivacyStatus::None) {
    consentComplete(false);
    return;
  }
  s.module->GetEEAStatus([](EEAStatus status) {
    // Only InEEA leads to the dialog; each other status gives true and saves nothing, so the next
    // start asks again. With the stub initializer the status is None: with no saved answer, the
    // decision is true.
    if (status == EEAStatus::InEEA) {
      ShowConsentDialog(
          [](PrivacyStatus answer) { consentComplete(answer == PrivacyStatus::Allowed); });
    } else {
      consentComplete(true);
    }
  });
}

void GDPRConsentManager::RegisterConsentedCallback(std::function<void(bool)> callback) {
  if (!callback) return;
  ConsentState& s = state();
  bool status = false;
  {
    // Testing initialized and queueing share one lock. Otherwise consentComplete could empty the
    // queue between the two steps, and this callback would never run.
    std::lock_guard lock(s.lockObj);
    if (!s.initialized) {
      s.consentedCallbackQueue.push_back(std::move(callback));
      return;
    }
    status = s.consentStatus;
  }
  // Outside the lock: the callback may start a whole manager, which may wait on a thread
  // that asks this class something.
  callback(status);
}

void GDPRConsentManager::GetEEAStatus(std::function<void(EEAStatus)> callback) {
  if (!callback) return;
  if (GDPRConsentModule* module = Module()) {
    module->GetEEAStatus(std::move(callback));
  } else {
    callback(EEAStatus::None);
  }
}

void GDPRConsentManager::ShowConsentDialog(std::function<void(PrivacyStatus)> onComplete) {
  GDPRConsentModule* module = Module();
  if (!module) {
    if (onComplete) onComplete(PrivacyStatus::None);
    return;
  }
  module->ShowConsentDialog([onComplete = std::move(onComplete)](PrivacyStatus status) {
    // Without preferences the answer still reaches onComplete, but the next start will not find
    // it.
    if (engine::Preferences* prefs = preferences()) {
      prefs->SetInt(PREF_KEY, static_cast<int32_t>(status));
      if (!prefs->Save()) spdlog::warn("GDPRConsentManager: the consent answer was not saved");
    }
    if (onComplete) onComplete(status);
  });
}

PrivacyStatus GDPRConsentManager::GetSavedData() {
  if (!Module()) return PrivacyStatus::None;
  engine::Preferences* prefs = preferences();
  return prefs ? static_cast<PrivacyStatus>(prefs->GetInt(PREF_KEY, 0)) : PrivacyStatus::None;
}

bool GDPRConsentManager::IsDecided() {
  ConsentState& s = state();
  std::lock_guard lock(s.lockObj);
  return s.initialized;
}

bool GDPRConsentManager::ConsentStatus() {
  ConsentState& s = state();
  std::lock_guard lock(s.lockObj);
  return s.consentStatus;
}

// The lock covers just the pointer read; callers use the module after it is released. That holds
// because a module, once set, is destroyed only by restoreInitialState.
GDPRConsentModule* GDPRConsentManager::Module() {
  ConsentState& s = state();
  std::lock_guard lock(s.lockObj);
  return s.module.get();
}

void GDPRConsentManager::consentComplete(bool status) {
  ConsentState& s = state();
  std::vector<std::function<void(bool)>> callbacks;
  {
    std::lock_guard lock(s.lockObj);
    if (s.initialized) return;  // decided once per process
    // Result, flag and queue change in one locked step, so a registering thread sees either an
    // open queue or the final answer, never a mix.
    s.consentStatus = status;
    s.initialized = true;
    callbacks = std::move(s.consentedCallbackQueue);
    s.consentedCallbackQueue.clear();
  }
  spdlog::info("GDPRConsentManager: consent decided: {}", status);
  // Collected under the lock, called outside it (see RegisterConsentedCallback). A callback
  // registered meanwhile is answered at once, since the decision is already set.
  for (auto& callback : callbacks) callback(status);
}

// Queued callbacks are dropped without being run, and a pointer obtained earlier from Module()
// dangles after this.
void GDPRConsentManager::restoreInitialState() {
  ConsentState& s = state();
  std::lock_guard lock(s.lockObj);
  s.consentedCallbackQueue.clear();
  s.module.reset();
  s.initialized = false;
  s.consentStatus = false;
  s.initializeRan = false;
}

}  // namespace Velunor
