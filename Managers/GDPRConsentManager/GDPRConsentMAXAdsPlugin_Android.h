#pragma once
// The consent dialog part on Android: AppLovin's own dialog, shown through the SDK's user
// service over the current activity. When the SDK reports the dialog dismissed (on any
// thread), the answer is read from "hasUserConsent" at once (true: Allowed, false: Rejected)
// and onComplete runs on the main thread. A second dismissal of the same dialog is ignored.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin.h"
#include "engine/android/Java.h"

namespace Velunor {

class GDPRConsentMAXAdsPlugin_Android : public GDPRConsentMAXAdsPlugin {
 public:
  // Implements com.applovin.sdk.AppLovinUserService$OnConsentDialogDismissListener; runs its
  // action on the first "onDismiss" only.
  class OnConsentDialogDismissListener : public engine::android::JavaProxy {
   public:
    explicit OnConsentDialogDismissListener(std::function<void()> onDismissAction);
    engine::android::JavaObject Invoke(
        const std::string& method, const std::vector<engine::android::JavaObject>& args) override;

   private:
    std::mutex mutex_;
    std::function<void()> onDismissAction;
  };

  void ShowConsentDialog(std::function<void(PrivacyStatus)> onComplete) override;

 private:
  // Each dialog's listener lives as long as the part: the SDK keeps the Java side.
  std::vector<std::unique_ptr<OnConsentDialogDismissListener>> listeners_;
};

}  // namespace Velunor
