#pragma once
// Position, rotation and scale of a game object relative to its parent, and the hierarchy.
// World values are composed from the parent chain on demand; hierarchies in this game are a
// few levels deep, so no cache is kept. Re-parenting keeps the world pose by default.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;

class Transform final : public Object {
 public:
  explicit Transform(GameObject& owner) : gameObject_(&owner) {}

  GameObject& gameObject() const { return *gameObject_; }

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    ++changes_;
  }
  void setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    ++changes_;
  }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    ++changes_;
  }
  Vec3 localEulerAngles() const { return ToEulerDegrees(localRotation_); }
  void setLocalEulerAngles(const Vec3& degrees) {
    localRotation_ = EulerDegrees(degrees);
    ++changes_;
  }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(const Vec3& world);
  void setRotation(const Quat& world);
  void setPositionAndRotation(const Vec3& position, const Quat& rotation);
  Vec3 eulerAngles() const { return ToEulerDegrees(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(EulerDegrees(degrees)); }

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 up() const { return rotation() * kUp; }
  Vec3 right() const { return rotation() * kRight; }
  void translate(const Vec3& delta) { setPosition(position() + delta); }

  Mat4 localMatrix() const;
  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }

  // A number that grows whenever the world pose or scale may have changed: any setter here
  // or on an ancestor, or re-parenting this transform or an ancestor. Equal stamps mean
  // equal world values, so a cache of them (collider poses) need not recompute them.
  uint64_t poseStamp() const {
    uint64_t stamp = 0;
    for (const Transform* t = this; t; t = t->parent_) stamp += t->changes_;
    return stamp;
  }

  Transform* parent() const { return parent_; }
  // Attach under `parent` (nullptr: scene root). With worldPositionStays the object keeps
  // its world pose; otherwise its local values are kept and it moves with the new parent.
  // A parent inside this transform's own subtree is refused (returns false). The scene
  // manager's onReparented hears of each re-parenting.
  bool setParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const { return children_.at(static_cast<size_t>(index)); }
  int siblingIndex() const;
  Transform& root();
  bool isChildOf(const Transform& ancestor) const;
  // Descendant by name, or a path of names separated by '/' ("Platform/RailLeft").
  Transform* find(std::string_view path) const;

 private:
  friend class GameObject;
  friend class SceneManager;
  void detachFromParent();

  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  uint64_t changes_ = 0;  // edits of the local values, see poseStamp()
};

}  // namespace engine
