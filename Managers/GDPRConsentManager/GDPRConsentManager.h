#pragma once
// Settles once per process whether the kit may proceed as consented, and hands that one
// yes/no to every manager that registered for it.
//
// Initialize() (run once by the start-up code, before the first scene) uses the saved
// answer under PREF_KEY if there is one; otherwise asks the consent module for the EEA
// status and, inside the EEA, shows the consent dialog and saves the answer. Without
// GDPR (configuration) the answer is yes; without a consent module it is no.
//
// RegisterConsentedCallback answers at once when the decision is known, else queues the
// callback; the decision runs the queued callbacks in registration order. One re-entrant
// lock guards the decision and the queue; callbacks always run after it is released, so a
// callback may register another (answered at once) or wait on a thread that asks this
// class for the decision. The decision never changes afterwards; a later
// ShowConsentDialog only saves an answer for the next start.
#include <cstdint>
#include <functional>

#include "Managers/Core/KitEnums.h"

namespace Velunor {

class GDPRConsentModule;

class GDPRConsentManager {
 public:
  static constexpr const char* PREF_KEY = "GDPRConsentManager_PrivacyStatus";

  static void Initialize();
  static void RegisterConsentedCallback(std::function<void(bool)> callback);
  // With no module: callback(None) at once.
  static void GetEEAStatus(std::function<void(EEAStatus)> callback);
  // With no module: onComplete(None) at once, nothing saved. Otherwise the answer is saved
  // and flushed before onComplete runs.
  static void ShowConsentDialog(std::function<void(PrivacyStatus)> onComplete);
  // The saved answer as stored (any number); None when there is no module.
  static PrivacyStatus GetSavedData();

  // Whether the decision is known, and what it is (false until then).
  static bool IsDecided();
  static bool ConsentStatus();
  // The consent module, or nullptr.
  static GDPRConsentModule* Module();

 private:
  static void consentComplete(bool status);
  // Back to the state at process start. Only the tests' support (a friend) calls it: the
  // application never restarts its kit.
  friend struct KitTestAccess;
  static void restoreInitialState();
};

}  // namespace Velunor
