/*
 * Composes world pose and scale by walking the parent chain on each call, and turns world values
 * back into local ones in the setters. Re-parenting is the one step that touches more than this
 * transform: it keeps the child list or the scene's root list in step with the parent pointer,
 * restores the world values if asked, raises the change count, and only then tells the scene
 * manager's hook and the game object.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

Vec3 Transform::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

// Normalizing at each level keeps rounding errors from building up along the chain.
Quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// Multiplies component by component and ignores rotation, so a rotated child of an unevenly scaled
// parent gets an approximation.
Vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const Vec3& world) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
  ++changes_;
}

void Transform::setRotation(const Quat& world) {
  localRotation_ =
      parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
  ++changes_;
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

Mat4 Transform::localMatrix() const {
  // Scale applies first, then rotation, then translation: with scale 2, no rotation and position
  // (5,0,0), the local point (1,0,0) lands on (7,0,0).
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

Mat4 Transform::localToWorldMatrix() const {
  return parent_ ? parent_->localToWorldMatrix() * localMatrix() : localMatrix();
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::transformPoint(const Vec3& local) const {
  return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f));
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

bool Transform::setParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return true;
  // isChildOf also counts the transform itself, so this refuses both itself and its descendants; a
  // loop in the chain would make every walk up the parents endless.
  if (newParent && newParent->isChildOf(*this)) return false;
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  // Pose, scale and stamp must all be read before the links change, since each is computed from
  // the old parent chain.
  const uint64_t stampBefore = poseStamp();

  GameObject& go = gameObject();
  const bool wasLive = go.isLive();
  Scene* scene = go.scene();
  if (parent_) {
    detachFromParent();
  } else if (scene) {
    scene->removeRoot(go);
  }
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
    // A child lives in its parent's scene.
    go.setSceneRecursive(newParent->gameObject().scene());
  } else if (scene) {
    scene->addRoot(go);
  }
  if (worldPositionStays) {
    setPosition(worldPos);
    setRotation(worldRot);
    const Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1);
    // Divides out the parent's scale per axis: world scale 6 under a parent scale of 2 gives local
    // 3. A zero parent axis takes the world value as it is, avoiding a division by zero.
    localScale_ = Vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                       parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                       parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
  }
  // The new chain may sum to less than the old one: lift this transform's count so its
  // stamp, and with it every descendant's, still grows.
  const uint64_t stampNow = poseStamp();
  // Example: the old stamp is 7 and the new chain sums to 5, so 1 + 2 is added and the stamp
  // becomes 8. The extra 1 also covers the scale written directly above.
  changes_ += 1 + (stampBefore >= stampNow ? stampBefore - stampNow : 0);
  if (Scene* now = go.scene() ? go.scene() : scene)
    if (const auto& reparented = now->manager_->onReparented) reparented(*this);
  go.onHierarchyActiveChanged(wasLive);
  return true;
}

void Transform::detachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

// A root is counted among its scene's roots, or gets 0 when it has no scene.
int Transform::siblingIndex() const {
  if (!parent_) {
    Scene* scene = gameObject_->scene();
    if (!scene) return 0;
    const auto& roots = scene->rootObjects();
    return static_cast<int>(std::find(roots.begin(), roots.end(), gameObject_) - roots.begin());
  }
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// Each name is matched against direct children only, and the first match is taken without going
// back to later namesakes. "Platform/RailLeft" finds the child Platform, then RailLeft below it;
// an empty path returns this transform.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

}  // namespace engine
