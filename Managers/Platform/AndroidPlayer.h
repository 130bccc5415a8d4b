#pragma once
// The engine's Android player class, as the kit's Android parts see it: the activity the
// application currently runs in. Reading it needs a running JVM (on the device, or the
// desktop one of the Android-simulation mode); with none, or before the player has set
// it, the result is null and the caller's SDK call does nothing.
#include <string>

#include "engine/android/Java.h"

namespace Velunor {

class AndroidPlayer {
 public:
  // The Java class that holds the static field "currentActivity".
  static constexpr const char* kClassName = "com.railsketch.engine.GamePlayer";

  static engine::android::JavaObject CurrentActivity();
};

}  // namespace Velunor
