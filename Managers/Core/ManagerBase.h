#pragma once
// Base of every kit manager: a process-wide singleton per concrete class T, empty until
// that manager is initialised through one of the derived bases' Initialize functions.
//
// init() runs OnInitialize() and then registers the manager for pause/resume/quit, so a
// manager joins the fan-out only once its own initialisation has run. A manager that must
// wait (for the consent decision) overrides init() and calls the base later.
// Managers live until the end of the process. Main thread.
#include <memory>
#include <utility>

#include <spdlog/spdlog.h>

#include "Managers/Core/CallbackObject.h"
#include "Managers/Core/ManagersBehaviour.h"

namespace Velunor {

template <class T>
class ManagerBase : public CallbackObject {
 public:
  // The running manager, or nullptr before it has been initialised.
  static T* Instance() { return instance_.get(); }

  virtual void OnInitialize() {}
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}

 protected:
  virtual void init() {
    OnInitialize();
    ManagersBehaviour::RegisterCallbackObject(this);
  }

  // Installs a newly made manager as Instance. A second start of the same manager would
  // strand the first one's registrations, so it is refused and the first one kept.
  static bool installInstance(std::unique_ptr<T> manager) {
    if (instance_) {
      spdlog::warn("{} is already initialised; the second Initialize is ignored",
                   instance_->ToString());
      return false;
    }
    instance_ = std::move(manager);
    return true;
  }

  // Runs init() of any manager; derived bases reach it through this base.
  static void runInit(ManagerBase& manager) { manager.init(); }

 private:
  // The tests' support (a friend) drops the instance between tests; the application never does.
  friend struct KitTestAccess;
  static inline std::unique_ptr<T> instance_;
};

}  // namespace Velunor
