#pragma once
// Something the kit tells about the application's pause, resume and quit (managers and
// modules). ManagersBehaviour calls these on the main thread, in registration order.
#include <string>

#include "engine/core/TypeNames.h"

namespace Velunor {

class CallbackObject {
 public:
  virtual ~CallbackObject() = default;

  virtual void OnPause() = 0;
  virtual void OnResume() = 0;
  virtual void OnQuit() = 0;

  // The text form written to the debug log for each notified object.
  virtual std::string ToString() const { return engine::TypeNames::Of(*this); }
};

}  // namespace Velunor
