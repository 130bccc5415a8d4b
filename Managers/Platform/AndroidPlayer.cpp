#include "Managers/Platform/AndroidPlayer.h"

namespace Velunor {

engine::android::JavaObject AndroidPlayer::CurrentActivity() {
  // Looked up at each read: the player replaces the activity when Android recreates it.
  return engine::android::JavaClass(kClassName)
      .GetStatic<engine::android::JavaObject>("currentActivity");
}

}  // namespace Velunor
