#pragma once
// The kit's notification service. It waits for the consent decision before anything else:
// only then is its module initialised, the manager itself initialised and registered for
// pause, resume and quit, and the module told the decision, in that order. Started after
// the decision, all of that happens inside Initialize. Not started by this application.
#include "Managers/Core/ModuleManagerBase.h"
#include "Managers/NotificationManager/NotificationModule.h"

namespace Velunor {

class NotificationManager : public ModuleManagerBase<NotificationManager, NotificationModule> {
 protected:
  void init() override;

 private:
  void onConsent(bool status);
};

}  // namespace Velunor
