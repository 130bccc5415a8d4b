#pragma once
// Connects the kit to install attribution. Once the consent decision is known (once per
// process) it switches tracking on or off in every module, subscribes a forwarder that
// records each attribution's network in analytics as the install source (when the analytics
// manager runs), and hands every module the subscribers of OnConversion as they are at that
// moment: someone who subscribes later is never called. Nothing is held back before the
// decision; the attribution link is simply made then.
//
// Attributions arrive on a thread of the vendor's choosing; the subscribers run there.
#include <string>

#include "Managers/Core/KitEvent.h"
#include "Managers/Core/MultiModuleManagerBase.h"
#include "Managers/TrackingManager/TrackingModule.h"

namespace Velunor {

class TrackingManager : public MultiModuleManagerBase<TrackingManager, TrackingModule> {
 public:
  // Raised with the attribution network.
  KitEvent<const std::string&> OnConversion;

 protected:
  void init() override;

 private:
  void onConsent(bool status);
};

}  // namespace Velunor
