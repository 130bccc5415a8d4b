/*
 * Ties a collider component to its entry in the physics system. world_ and id_ are set together on
 * enabling and cleared together on leaving, and a null world_ turns setting changes into plain
 * stores that the next buildShape picks up.
 */
#include "engine/physics/Collider.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::~Collider() {
  // Normally gone already (OnDisable runs before destruction); never leave Bullet pointing
  // at freed memory.
  leave();
}

void Collider::setIsTrigger(bool isTrigger) {
  if (isTrigger_ == isTrigger) return;
  isTrigger_ = isTrigger;
  if (world_) world_->updateTriggerFlag(id_);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (world_) return world_->attachedBody(id_);
  // Outside the world there is no recorded attachment, so look up the hierarchy.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject().getComponent<Rigidbody>(); rb && rb->attachable())
      return rb;
  return nullptr;
}

void Collider::OnEnable() {
  if (world_ || !context().hasPhysics()) return;
  world_ = &context().physics();
  id_ = world_->addCollider(*this, *this);
}

void Collider::OnDisable() { leave(); }

void Collider::leave() {
  if (!world_) return;
  physics::PhysicsSystem* world = world_;
  const physics::ColliderId id = id_;
  // Cleared before the call: removal may walk the hierarchy, and this collider must already read
  // as out of the world.
  world_ = nullptr;
  id_ = {};
  world->removeCollider(id);
}

void Collider::triggerEntered(Collider& other) { triggerEnter_.OnNext(&other); }

void Collider::leftWorld() {
  world_ = nullptr;
  id_ = {};
}

void Collider::shapeChanged() {
  if (world_) world_->rebuildShape(id_);
}

Vec3 Collider::worldCenter() const {
  const Transform& t = transform();
  // The scale keeps its sign here, so a negative one mirrors the offset.
  return t.position() + t.rotation() * (localCenter() * t.lossyScale());
}

}  // namespace engine
