/*
 * Shows the dialog through the Java bridge and turns its dismissal into a PrivacyStatus.
 * ShowConsentDialog wraps the caller's onComplete in a listener and gives the listener's Java
 * object to the SDK. The later "onDismiss" call arrives in Invoke, which runs that wrapped action.
 * listeners_ gains one entry for each dialog shown.
 */
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin_Android.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "Managers/GDPRConsentManager/MAXAdsAndroidHelper.h"
#include "Managers/GDPRConsentManager/MAXAdsModuleBehaviour.h"

namespace Velunor {

using engine::android::JavaClass;
using engine::android::JavaObject;

GDPRConsentMAXAdsPlugin_Android::OnConsentDialogDismissListener::OnConsentDialogDismissListener(
    std::function<void()> onDismissAction)
    : JavaProxy("com.applovin.sdk.AppLovinUserService$OnConsentDialogDismissListener"),
      onDismissAction(std::move(onDismissAction)) {}

JavaObject GDPRConsentMAXAdsPlugin_Android::OnConsentDialogDismissListener::Invoke(
    const std::string& method, const std::vector<JavaObject>&) {
  if (method != "onDismiss") return {};
  std::function<void()> action;
  {
    // The exchange leaves null behind, so of two calls racing on different threads just one gets
    // the action. It runs after the unlock, so the mutex is not held during the Java calls it
    // makes.
    std::lock_guard lock(mutex_);
    action = std::exchange(onDismissAction, nullptr);
  }
  if (action) action();
  return {};
}

void GDPRConsentMAXAdsPlugin_Android::ShowConsentDialog(
    std::function<void(PrivacyStatus)> onComplete) {
  const JavaObject activity = MAXAdsAndroidHelper::GetCurrentActivity();
  const JavaObject userService =
      MAXAdsAndroidHelper::GetApplovinSdk().Call<JavaObject>("getUserService");
  if (userService.IsNull()) {
    spdlog::error("GDPRConsentMAXAdsPlugin_Android: no AppLovin user service; no dialog shown");
    return;
  }
  auto listener =
      std::make_unique<OnConsentDialogDismissListener>([onComplete = std::move(onComplete)] {
        const bool consented =
            JavaClass("com.applovin.sdk.AppLovinPrivacySettings")
                .CallStatic<bool>("hasUserConsent", MAXAdsAndroidHelper::GetCurrentActivity());
        const PrivacyStatus status = consented ? PrivacyStatus::Allowed : PrivacyStatus::Rejected;
        MAXAdsModuleBehaviour::RunOnMainThread([onComplete, status] {
          if (onComplete) onComplete(status);
        });
      });
  userService.Call<void>("showConsentDialog", activity, listener->Object());
  // Moving the unique_ptr leaves the listener at the same address, so the Java object already
  // handed to the SDK still refers to it.
  listeners_.push_back(std::move(listener));
}

}  // namespace Velunor
