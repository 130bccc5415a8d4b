#include "engine/physics/PhysicsSystem.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Physics.h"

namespace engine::physics {
namespace {

PhysicsSystem* g_current = nullptr;

// Penetration depth from which a contact counts as an overlap. Bullet also keeps contact
// points a little apart (its breaking threshold); those are not overlaps.
constexpr btScalar kOverlapDistance = 0;
// Ray casts stop this far out when asked for an unbounded distance.
constexpr float kMaxRayDistance = 1e5f;

Collider* ColliderOf(const btCollisionObject* object) {
  return object ? static_cast<Collider*>(object->getUserPointer()) : nullptr;
}

// Broad-phase pairing: layers as Bullet filter bits, and no pairs that can never matter.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const Collider* a = ColliderOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Collider* b = ColliderOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    // Both moved only by code: they neither collide nor report. Parts of one body never
    // touch each other.
    const Rigidbody* ba = a->attachedRigidbody();
    const Rigidbody* bb = b->attachedRigidbody();
    return (ba || bb) && ba != bb;
  }
};

// Nearest hit among colliders whose layer is in the mask.
struct MaskedRay final : btCollisionWorld::ClosestRayResultCallback {
  MaskedRay(const btVector3& from, const btVector3& to, uint32_t mask)
      : ClosestRayResultCallback(from, to), mask(mask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Collider* c = ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return c && (LayerBit(c->gameObject().layer()) & mask) != 0;
  }
  uint32_t mask;
};

btTransform PoseOf(const Collider& c, const Vec3& localCenter) {
  const Transform& t = c.transform();
  const Quat rotation = t.rotation();
  const Vec3 position = t.position() + rotation * (localCenter * t.lossyScale());
  return btTransform(ToBt(rotation), ToBt(position));
}

Vec3 AbsScale(const Collider& c) { return glm::abs(c.transform().lossyScale()); }

bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

}  // namespace

uint32_t LayerBit(int layer) {
  if (layer < 0 || layer > 31) return 1u;
  return 1u << static_cast<uint32_t>(layer);
}

PhysicsSystem::PhysicsSystem(FrameLoop& loop)
    : loop_(loop),
      filter_(std::make_unique<PairFilter>()),
      configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), configuration_.get())) {
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  world_->setGravity(ToBt(gravity_));
  // Static colliders are moved by code too; their boxes must follow.
  world_->setForceUpdateAllAabbs(true);
  hook_ = loop_.addHook(FrameLoop::Phase::PhysicsStep,
                        [this] { step(static_cast<float>(Time::current().fixedDeltaTime())); });
  g_current = this;
}

PhysicsSystem::~PhysicsSystem() {
  loop_.removeHook(hook_);
  if (g_current == this) g_current = nullptr;
  // Normally empty: the engine destroys its scenes first. Whatever is left leaves cleanly.
  for (Collider* c : colliders_) {
    destroyObject(*c);
    c->world_ = nullptr;
    c->body_ = nullptr;
  }
  colliders_.clear();
}

PhysicsSystem& PhysicsSystem::current() {
  if (!g_current) throw std::logic_error("physics needs a running engine::Engine");
  return *g_current;
}

bool PhysicsSystem::exists() { return g_current != nullptr; }

void PhysicsSystem::setGravity(const Vec3& gravity) {
  gravity_ = gravity;
  world_->setGravity(ToBt(gravity));
}

Rigidbody* PhysicsSystem::findBody(const Collider& collider) {
  for (const Transform* t = &collider.transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject().getComponent<Rigidbody>(); rb && rb->active_) return rb;
  return nullptr;
}

PhysicsSystem::PairKey PhysicsSystem::keyOf(const Collider& a, const Collider& b) {
  const uint64_t ka = (uint64_t{a.slot()} << 32) | a.generation();
  const uint64_t kb = (uint64_t{b.slot()} << 32) | b.generation();
  return ka < kb ? PairKey{ka, kb} : PairKey{kb, ka};
}

void PhysicsSystem::add(Collider& c) {
  if (c.world_) return;
  c.world_ = this;
  c.worldIndex_ = colliders_.size();
  colliders_.push_back(&c);
  Rigidbody* body = findBody(c);
  const bool drives = body && &body->gameObject() == &c.gameObject() && !body->primary_;
  build(c, body, drives);
}

void PhysicsSystem::remove(Collider& c) {
  if (c.world_ != this) return;
  Rigidbody* body = c.drivesBody_ ? c.body_ : nullptr;
  destroyObject(c);
  c.body_ = nullptr;
  c.drivesBody_ = false;
  // Swap-remove keeps the list dense; the order stays a function of the calls made.
  Collider* last = colliders_.back();
  colliders_[c.worldIndex_] = last;
  last->worldIndex_ = c.worldIndex_;
  colliders_.pop_back();
  c.world_ = nullptr;
  // Forget its overlaps, so coming back is a new begin.
  const uint64_t key = (uint64_t{c.slot()} << 32) | c.generation();
  std::erase_if(overlaps_, [key](const PairKey& p) { return p.a == key || p.b == key; });
  // The body it drove passes to another collider of the object, if any.
  if (body) refreshAttachments();
}

void PhysicsSystem::refreshAttachments() {
  // Index loop: build() never changes the list.
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider& c = *colliders_[i];
    Rigidbody* body = findBody(c);
    const bool own = body && &body->gameObject() == &c.gameObject();
    const bool drives = own && (body->primary_ == &c || body->primary_ == nullptr);
    if (body != c.body_ || drives != c.drivesBody_) build(c, body, drives);
  }
}

void PhysicsSystem::build(Collider& c, Rigidbody* body, bool drives) {
  destroyObject(c);
  c.body_ = body;
  c.drivesBody_ = drives;
  c.shapeScale_ = AbsScale(c);
  c.shape_ = c.buildShape(c.shapeScale_);
  const btTransform pose = PoseOf(c, c.localCenter());
  if (drives) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape_.get());
    info.m_startWorldTransform = pose;
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setLinearVelocity(body->isKinematic_ ? btVector3(0, 0, 0) : ToBt(body->velocity_));
    rb->setAngularVelocity(body->isKinematic_ ? btVector3(0, 0, 0) : ToBt(body->angularVelocity_));
    body->primary_ = &c;
    c.object_ = std::move(rb);
  } else {
    c.object_ = std::make_unique<btCollisionObject>();
    c.object_->setWorldTransform(pose);
    c.object_->setInterpolationWorldTransform(pose);
    // Moved by code; kinematic for the solver when it belongs to a body.
    c.object_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 (body ? btCollisionObject::CF_KINEMATIC_OBJECT : 0));
  }
  c.object_->setCollisionShape(c.shape_.get());
  c.object_->setUserPointer(&c);
  updateTriggerFlag(c);
  insert(c);
  c.writtenPosition_ = c.transform().position();
  c.writtenRotation_ = c.transform().rotation();
}

void PhysicsSystem::insert(Collider& c) {
  c.layer_ = c.gameObject().layer();
  const int group = static_cast<int>(LayerBit(c.layer_));
  const int mask = -1;  // all layers collide with each other
  // Never deactivated: a sleeping object would miss overlaps with things moved by code.
  c.object_->forceActivationState(DISABLE_DEACTIVATION);
  if (auto* rb = btRigidBody::upcast(c.object_.get())) {
    // Before adding: the world files a body as static or moving by its flags on entry.
    c.body_->configure(*rb);
    world_->addRigidBody(rb, group, mask);
  } else {
    world_->addCollisionObject(c.object_.get(), group, mask);
  }
}

void PhysicsSystem::extract(Collider& c) {
  if (auto* rb = btRigidBody::upcast(c.object_.get())) {
    world_->removeRigidBody(rb);
  } else {
    world_->removeCollisionObject(c.object_.get());
  }
}

void PhysicsSystem::destroyObject(Collider& c) {
  if (!c.object_) return;
  if (auto* rb = btRigidBody::upcast(c.object_.get()); rb && c.body_) {
    // Kept for whichever collider simulates the body next.
    const bool moving = !c.body_->isKinematic_;
    c.body_->velocity_ = moving ? ToVec(rb->getLinearVelocity()) : Vec3(0);
    c.body_->angularVelocity_ = moving ? ToVec(rb->getAngularVelocity()) : Vec3(0);
    if (c.body_->primary_ == &c) c.body_->primary_ = nullptr;
  }
  extract(c);
  c.object_.reset();
  c.shape_.reset();
}

void PhysicsSystem::reinsert(Collider& c) {
  if (c.world_ != this || !c.object_) return;
  extract(c);
  insert(c);
}

void PhysicsSystem::rebuildShape(Collider& c) {
  if (c.world_ != this || !c.object_) return;
  extract(c);
  c.shapeScale_ = AbsScale(c);
  c.shape_ = c.buildShape(c.shapeScale_);
  c.object_->setCollisionShape(c.shape_.get());
  if (auto* rb = btRigidBody::upcast(c.object_.get())) c.body_->configure(*rb);  // inertia
  const btTransform pose = PoseOf(c, c.localCenter());
  c.object_->setWorldTransform(pose);
  c.object_->setInterpolationWorldTransform(pose);
  insert(c);
}

void PhysicsSystem::updateTriggerFlag(Collider& c) {
  if (!c.object_) return;
  int flags = c.object_->getCollisionFlags();
  if (c.isTrigger_) {
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  } else {
    flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  }
  c.object_->setCollisionFlags(flags);
}

void PhysicsSystem::syncPoses(bool aabbs) {
  // A collider moved under another rigid body (or out from under one) belongs to it now.
  if (seenHierarchy_ != Transform::hierarchyVersion()) {
    seenHierarchy_ = Transform::hierarchyVersion();
    refreshAttachments();
  }
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider& c = *colliders_[i];
    if (AbsScale(c) != c.shapeScale_) {
      rebuildShape(c);  // also places it
      continue;
    }
    if (c.layer_ != c.gameObject().layer()) reinsert(c);
    btCollisionObject& object = *c.object_;
    const bool dynamic = c.drivesBody_ && !c.body_->isKinematic_;
    if (dynamic) {
      // Dynamic bodies own their pose, unless code has moved the transform since.
      const Transform& t = c.transform();
      if (t.position() == c.writtenPosition_ && t.rotation() == c.writtenRotation_) continue;
      c.writtenPosition_ = t.position();
      c.writtenRotation_ = t.rotation();
    }
    const btTransform pose = PoseOf(c, c.localCenter());
    if (SamePose(pose, object.getWorldTransform())) continue;
    object.setWorldTransform(pose);
    if (dynamic) object.setInterpolationWorldTransform(pose);
    if (aabbs) world_->updateSingleAabb(&object);
  }
}

void PhysicsSystem::writeBack() {
  for (Collider* c : colliders_) {
    if (!c->drivesBody_ || c->body_->isKinematic_) continue;
    const btTransform& pose = c->object_->getWorldTransform();
    const Quat rotation = ToQuat(pose.getRotation());
    Transform& t = c->transform();
    const Vec3 offset = rotation * (c->localCenter() * t.lossyScale());
    t.setPositionAndRotation(ToVec(pose.getOrigin()) - offset, rotation);
    c->writtenPosition_ = t.position();
    c->writtenRotation_ = t.rotation();
  }
}

void PhysicsSystem::step(float dt) {
  if (delivering_) {
    spdlog::warn("physics: a step was asked for while trigger events were being delivered");
    return;
  }
  syncPoses(false);
  // maxSubSteps 0: exactly one internal step of dt, no interpolation.
  world_->stepSimulation(dt, 0, dt);
  writeBack();
  collectBegins();
  deliver();
}

void PhysicsSystem::collectBegins() {
  current_.clear();
  begins_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    Collider* a = ColliderOf(m->getBody0());
    Collider* b = ColliderOf(m->getBody1());
    if (!a || !b || !(a->isTrigger_ || b->isTrigger_) || !(a->body_ || b->body_)) continue;
    bool touching = false;
    for (int p = 0; p < m->getNumContacts() && !touching; ++p)
      touching = m->getContactPoint(p).getDistance() <= kOverlapDistance;
    if (!touching) continue;
    const PairKey key = keyOf(*a, *b);
    // A compound pair may have several manifolds; count it once.
    if (std::find(current_.begin(), current_.end(), key) != current_.end()) continue;
    current_.push_back(key);
    if (!std::binary_search(overlaps_.begin(), overlaps_.end(), key)) begins_.push_back({a, b});
  }
  std::sort(current_.begin(), current_.end());
  overlaps_.swap(current_);
}

void PhysicsSystem::deliver() {
  if (begins_.empty()) return;
  // Cleared again even when an observer throws, so the world keeps stepping.
  struct Delivering {
    explicit Delivering(bool& flag) : flag(flag) { flag = true; }
    ~Delivering() { flag = false; }
    bool& flag;
  } delivering(delivering_);
  std::vector<Begin> begins;
  begins.swap(begins_);
  auto receives = [](const Handle<Collider>& self, const Handle<Collider>& other) {
    return self && other && self->isActiveAndEnabled() && self->inWorld();
  };
  for (const Begin& e : begins) {
    if (receives(e.a, e.b)) e.a->triggerEnter_.OnNext(e.b.get());
    if (receives(e.b, e.a)) e.b->triggerEnter_.OnNext(e.a.get());
    if (receives(e.a, e.b)) DispatchTriggerEnter(e.a->gameObject(), *e.b);
    if (receives(e.b, e.a)) DispatchTriggerEnter(e.b->gameObject(), *e.a);
  }
  begins.clear();
  if (begins_.empty()) begins_.swap(begins);  // keep the capacity
}

bool PhysicsSystem::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
  const float length = glm::length(ray.direction);
  if (!(length > 0) || !(maxDistance > 0)) return false;
  const float distance = std::min(maxDistance, kMaxRayDistance);
  const Vec3 direction = ray.direction / length;
  syncPoses(true);
  const btVector3 from = ToBt(ray.origin);
  const btVector3 to = ToBt(ray.origin + direction * distance);
  MaskedRay callback(from, to, static_cast<uint32_t>(layerMask));
  world_->rayTest(from, to, callback);
  if (!callback.hasHit()) return false;
  hit.point = ToVec(callback.m_hitPointWorld);
  hit.normal = glm::normalize(ToVec(callback.m_hitNormalWorld));
  hit.distance = callback.m_closestHitFraction * distance;
  hit.collider = ColliderOf(callback.m_collisionObject);
  return true;
}

}  // namespace engine::physics

namespace engine {

void DispatchTriggerEnter(GameObject& object, Collider& other) {
  const Handle<GameObject> self(&object);
  const Handle<Collider> with(&other);
  // Index loop: a callback may add components.
  for (size_t i = 0; self && with && i < object.components().size(); ++i) {
    Component& c = *object.components()[i];
    if (c.destroyed_ || !c.enabled_ || !object.isLive()) continue;
    GuardComponentCallback(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); });
  }
}

}  // namespace engine
