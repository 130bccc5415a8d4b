#pragma once
// A vendor implementation behind a manager. ManagerModuleCache creates one instance per
// module class and runs OnInitialize on it at most once, however many managers share it.
#include "Managers/Core/CallbackObject.h"

namespace Velunor {

class ManagerModule : public CallbackObject {
 public:
  virtual void OnInitialize() = 0;
};

}  // namespace Velunor
