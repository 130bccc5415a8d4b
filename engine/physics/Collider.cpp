#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() {
  // Normally gone already (OnDisable runs before destruction); never leave Bullet pointing
  // at freed memory.
  if (world_) world_->remove(*this);
}

void Collider::setIsTrigger(bool isTrigger) {
  if (isTrigger_ == isTrigger) return;
  isTrigger_ = isTrigger;
  if (world_) world_->updateTriggerFlag(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (world_) return body_;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject().getComponent<Rigidbody>(); rb && rb->active_) return rb;
  return nullptr;
}

void Collider::OnEnable() {
  if (physics::PhysicsSystem::exists()) physics::PhysicsSystem::current().add(*this);
}

void Collider::OnDisable() {
  if (world_) world_->remove(*this);
}

void Collider::shapeChanged() {
  if (world_) world_->rebuildShape(*this);
}

Vec3 Collider::worldCenter() const {
  const Transform& t = transform();
  return t.position() + t.rotation() * (localCenter() * t.lossyScale());
}

}  // namespace engine
