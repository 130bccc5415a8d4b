#pragma once
// What a notification vendor implements behind NotificationManager; it has no operations of
// its own beyond initialisation, the application notifications and the consent decision.
#include "Managers/Core/GDPRPrivacyModule.h"
#include "Managers/Core/ManagerModule.h"

namespace Velunor {

class NotificationModule : public ManagerModule, public GDPRPrivacyModule {};

}  // namespace Velunor
