#pragma once
// The notification module of builds without a notification service: does nothing.
#include "Managers/NotificationManager/NotificationModule.h"

namespace Velunor {

class DummyNotificationModule : public NotificationModule {
 public:
  void OnInitialize() override {}
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}
  void SetPrivacyStatus(bool) override {}
};

}  // namespace Velunor
