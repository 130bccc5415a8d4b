#pragma once
// One passenger figure as gameplay sees it: its look, tag, pose, the jumps onto and off the
// train, its motions and the ring highlight, and the way back to where it stood when the
// stage started. Main thread only.
#include <cstdint>
#include <string>

#include <concepts>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Transform;
}

namespace Game {

enum class MotionType : int32_t { None = 0, Idle = 1, Walk = 2, Dance = 3 };

class IPeople {
 public:
  virtual ~IPeople() = default;

  virtual void AvatarIndex(int32_t index) = 0;
  virtual const std::string& Tag() const = 0;
  virtual void Tag(const std::string& tag) = 0;
  virtual engine::Vec3 Position() const = 0;
  virtual void SetPositionAndRotation(const engine::Vec3& position,
                                      const engine::Quat& rotation) = 0;
  // A jump of the local position to `target`, not yet playing on its own: callers join
  // several into one sequence.
  virtual engine::tween::Tween GetOnAnimation(const engine::Vec3& target) = 0;
  virtual void SlipAnimation() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Attaches to `parent` (nullptr: the scene root), keeping the world pose.
  virtual void SetParent(engine::Transform* parent) = 0;
  virtual void SetAngle(const engine::Vec3& degrees) = 0;
  virtual void SetMotion(MotionType motion) = 0;
  virtual void Destroy() = 0;
  virtual void ShowRingEffect() = 0;
  virtual void HideRingEffect() = 0;
  virtual void ResetToStage() = 0;
};

// A weak reference to a passenger. Passengers belong to their stage scene and vanish with it,
// while the game system and the train keep lists of them across that unload; a reference
// to a destroyed passenger reads as empty instead of dangling.
class PeopleRef {
 public:
  PeopleRef() = default;
  template <class T>
    requires std::derived_from<T, engine::Object> && std::derived_from<T, IPeople>
  PeopleRef(T* people)  // NOLINT: implicit on purpose, like a pointer
      : object_(static_cast<engine::Object*>(people)), people_(people) {}

  IPeople* get() const { return object_.alive() ? people_ : nullptr; }
  IPeople* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const PeopleRef& a, const PeopleRef& b) { return a.object_ == b.object_; }

 private:
  engine::Handle<engine::Object> object_;
  IPeople* people_ = nullptr;
};

}  // namespace Game
