#pragma once
// The camera operations gameplay and the presenter rely on: the shake of an explosion, the
// completion flight onto the destination, the reset to the starting pose before the next
// stage, and the ray through the pointer that the route drawer casts. Main thread only.
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace Game {

class IGameCamera {
 public:
  virtual ~IGameCamera() = default;

  // Restarts the shake from its beginning; calls within one frame give one shake.
  virtual void PlayShakeEffect() = 0;
  // Flies to the locator's pose as it is at the call; `onComplete` (may be empty) runs once
  // when the whole flight has finished. Returns at once.
  virtual void PlayCompleteEffect(const engine::Transform& locator,
                                  std::function<void()> onComplete) = 0;
  // Back to the starting pose and size at once; running tweens are not stopped.
  virtual void ResetTransform() = 0;
  // The ray from the camera through the pointer's current screen position.
  virtual engine::Ray Ray() const = 0;
};

}  // namespace Game
