#pragma once
// The ad manager's reach into the audio manager: whether one runs, and pausing and resuming
// its background music around full-screen ads, only while AudioManager::Instance() exists.
// Tests replace the operations with stand-ins. Main thread.
#include <functional>

namespace Velunor {

class AudioHooks {
 public:
  struct Operations {
    std::function<bool()> hasAudioManager;
    std::function<void()> pauseBGM;
    std::function<void()> resumeBGM;
  };

  // Whether AudioManager::Instance() exists.
  static bool HasAudioManager();
  static void PauseBGM();
  static void ResumeBGM();

  // Replaces the three operations until ClearOverride (the tests' kit reset clears it too).
  static void Override(Operations operations);
  static void ClearOverride();
};

}  // namespace Velunor
