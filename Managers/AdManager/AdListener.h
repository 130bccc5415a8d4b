#pragma once
// The events of one kind of ad (banner, interstitial or rewarded video). The ad module
// raises them, often on the SDK's callback thread: subscribers must not assume the main
// thread. Raising an event nobody listens to does nothing.
#include <string>

#include "Managers/AdManager/AdEvent.h"
#include "Managers/GeneratedScripts/AdCategory.h"

namespace Velunor {

class AdListener {
 public:
  virtual ~AdListener() = default;

  AdEvent<AdCategory> OnAdLoaded;
  AdEvent<AdCategory, std::string> OnAdFailedToLoad;
  AdEvent<AdCategory> OnAdOpening;
  AdEvent<AdCategory> OnAdClosed;
  AdEvent<AdCategory> OnAdLeavingApplication;

  void InvokeAdLoaded(AdCategory category) const { OnAdLoaded.Invoke(category); }
  void InvokeAdFailedToLoad(AdCategory category, const std::string& message) const {
    OnAdFailedToLoad.Invoke(category, message);
  }
  void InvokeAdOpening(AdCategory category) const { OnAdOpening.Invoke(category); }
  void InvokeAdClosed(AdCategory category) const { OnAdClosed.Invoke(category); }
  void InvokeAdLeavingApplication(AdCategory category) const {
    OnAdLeavingApplication.Invoke(category);
  }
};

}  // namespace Velunor
