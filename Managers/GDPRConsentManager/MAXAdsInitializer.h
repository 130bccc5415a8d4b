#pragma once
// Starts the AppLovin SDK exactly once, whoever asks first (the consent module at load, or
// the MAX ad module later), and runs work that waits for the SDK once it is ready. Not
// started -> started -> initialised; there is no way back and no retry. Main thread.
#include <functional>

#include "Managers/Core/KitEnums.h"

namespace Velunor {

class MAXAdsInitializerPlugin;

class MAXAdsInitializer {
 public:
  static void Initialize();
  static void InvokeAfterInitialize(std::function<void()> action);
  static EEAStatus GetEEAStatus();
  static bool IsInitialized();
  static bool IsInitializeStarted();
  // The platform part, created at first use of the class.
  static MAXAdsInitializerPlugin& Plugin();

 private:
  // Back to the state at process start. Only the tests' support (a friend) calls it: the
  // application never restarts its kit.
  friend struct KitTestAccess;
  static void restoreInitialState();
};

}  // namespace Velunor
