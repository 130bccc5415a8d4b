#include "engine/physics/PhysicsSystem.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/EngineContext.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Physics.h"

namespace engine::physics {
namespace {

// Penetration depth from which a contact counts as an overlap. Bullet also keeps contact
// points a little apart (its breaking threshold); those are not overlaps.
constexpr btScalar kOverlapDistance = 0;
// Ray casts stop this far out when asked for an unbounded distance.
constexpr float kMaxRayDistance = 1e5f;

Collider* ColliderOf(const btCollisionObject* object) {
  return object ? static_cast<Collider*>(object->getUserPointer()) : nullptr;
}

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

bool SameObject(const Rigidbody& body, const Collider& collider) {
  return &body.gameObject() == &collider.gameObject();
}

// Spare storage for the lists a re-attachment works with, kept from call to call: a rider
// re-parented onto the train during play comes through here and must not allocate. Taken
// out while in use, so a nested call only starts a list of its own.
thread_local std::vector<ColliderId> t_spareIds;
thread_local std::vector<const Transform*> t_spareRoots;

template <class T>
std::vector<T> TakeSpare(std::vector<T>& spare) {
  std::vector<T> list = std::move(spare);
  list.clear();
  return list;
}

template <class T>
void GiveBack(std::vector<T>& spare, std::vector<T>&& list) {
  if (list.capacity() <= spare.capacity()) return;
  list.clear();
  spare = std::move(list);
}

}  // namespace

uint32_t LayerBit(int layer) {
  if (layer < 0 || layer > 31) return 1u;
  return 1u << static_cast<uint32_t>(layer);
}

// Broad-phase pairing: layers as Bullet filter bits, and no pairs that can never matter.
struct PhysicsSystem::PairFilter final : btOverlapFilterCallback {
  explicit PairFilter(const PhysicsSystem& system) : system(system) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const ColliderEntry* a =
        system.entryOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ColliderEntry* b =
        system.entryOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    // Both moved only by code: they neither collide nor report. Parts of one body never
    // touch each other.
    return (a->body || b->body) && a->body != b->body;
  }
  const PhysicsSystem& system;
};

PhysicsSystem::PhysicsSystem(FrameLoop& loop, SceneManager& scenes)
    : loop_(loop),
      scenes_(scenes),
      filter_(std::make_unique<PairFilter>(*this)),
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
                        [this] { step(static_cast<float>(loop_.context().time().fixedDeltaTime())); });
  if (scenes_.onReparented) throw std::logic_error("re-parenting is watched by another world");
  scenes_.onReparented = [this](Transform& moved) { moved_.emplace_back(&moved); };
}

PhysicsSystem::~PhysicsSystem() {
  loop_.removeHook(hook_);
  scenes_.onReparented = nullptr;
  // Normally empty: the engine destroys its scenes first. Whatever is left leaves cleanly,
  // colliders first so their bodies hear their last motion.
  for (const ColliderId id : order_) {
    destroyObject(id);
    colliders_.at(id).link->leftWorld();
  }
  order_.clear();
  bodies_.forEach([](BodyEntry& body) { body.link->leftWorld(body.kept); });
}

void PhysicsSystem::setGravity(const Vec3& gravity) {
  gravity_ = gravity;
  world_->setGravity(ToBt(gravity));
}

PhysicsSystem::PairKey PhysicsSystem::keyOf(const Collider& a, const Collider& b) {
  const uint64_t ka = (uint64_t{a.slot()} << 32) | a.generation();
  const uint64_t kb = (uint64_t{b.slot()} << 32) | b.generation();
  return ka < kb ? PairKey{ka, kb} : PairKey{kb, ka};
}

const PhysicsSystem::ColliderEntry* PhysicsSystem::entryOf(const btCollisionObject* object) const {
  if (!object || object->getUserIndex() < 0) return nullptr;
  return colliders_.atIndex(static_cast<uint32_t>(object->getUserIndex()));
}

BodyId PhysicsSystem::findBody(const Transform& from) const {
  for (const Transform* t = &from; t; t = t->parent()) {
    const Rigidbody* rb = t->gameObject().getComponent<Rigidbody>();
    if (!rb || !rb->attachable()) continue;
    const auto it = bodyIds_.find(rb);
    return it != bodyIds_.end() ? it->second : BodyId{};
  }
  return {};
}

// --- Colliders ---------------------------------------------------------------------------

ColliderId PhysicsSystem::addCollider(Collider& collider, ColliderLink& link) {
  ColliderEntry entry;
  entry.owner = &collider;
  entry.link = &link;
  entry.order = order_.size();
  const ColliderId id = colliders_.add(std::move(entry));
  order_.push_back(id);
  const BodyId body = findBody(collider.transform());
  const BodyEntry* b = bodies_.find(body);
  const bool drives = b && SameObject(*b->owner, collider) && !b->primary;
  build(id, body, drives);
  return id;
}

void PhysicsSystem::removeCollider(ColliderId id) {
  ColliderEntry* entry = colliders_.find(id);
  if (!entry) return;
  const BodyId driven = entry->drives ? entry->body : BodyId{};
  destroyObject(id);
  // Swap-remove keeps the list dense; the order stays a function of the calls made.
  const size_t at = entry->order;
  const ColliderId last = order_.back();
  order_[at] = last;
  colliders_.at(last).order = at;
  order_.pop_back();
  // Forget its overlaps, so coming back is a new begin.
  const uint64_t key = (uint64_t{entry->owner->slot()} << 32) | entry->owner->generation();
  std::erase_if(overlaps_, [key](const PairKey& p) { return p.a == key || p.b == key; });
  colliders_.remove(id);
  if (driven) handOver(driven);
}

void PhysicsSystem::handOver(BodyId body) {
  const BodyEntry* b = bodies_.find(body);
  if (hierarchyChanged()) {
    // Moved colliders and the body's own ones together, so the first of its object's
    // colliders in joining order takes over, as it would with nothing moved.
    std::vector<ColliderId> own;
    for (const ColliderId id : order_) {
      const ColliderEntry& entry = colliders_.at(id);
      if (b && entry.body == body && SameObject(*b->owner, *entry.owner)) own.push_back(id);
    }
    reattachMoved(std::move(own));
    return;
  }
  if (!b) return;
  for (const ColliderId id : order_) {
    const ColliderEntry& entry = colliders_.at(id);
    if (entry.body == body && SameObject(*b->owner, *entry.owner)) {
      build(id, body, true);
      return;
    }
  }
}

Rigidbody* PhysicsSystem::attachedBody(ColliderId id) const {
  const ColliderEntry* entry = colliders_.find(id);
  const BodyEntry* body = entry ? bodies_.find(entry->body) : nullptr;
  return body ? body->owner : nullptr;
}

void PhysicsSystem::reattach(ColliderId id) {
  ++rechecks_;
  const ColliderEntry& entry = colliders_.at(id);
  const BodyId body = findBody(entry.owner->transform());
  const BodyEntry* b = bodies_.find(body);
  const bool own = b && SameObject(*b->owner, *entry.owner);
  const bool drives = own && (b->primary == id || !b->primary);
  if (body != entry.body || drives != entry.drives) build(id, body, drives);
}

void PhysicsSystem::reattachMoved(std::vector<ColliderId> also) {
  if (also.capacity() == 0) also = TakeSpare(t_spareIds);
  // Only a collider on or below a re-parented transform can have a new body above it: for
  // any other, every link of its chain up is as it was. A transform below another moved
  // one is covered by that one's walk.
  std::vector<const Transform*> roots = TakeSpare(t_spareRoots);
  for (const Handle<Transform>& moved : moved_)
    if (const Transform* t = moved.get()) roots.push_back(t);
  moved_.clear();
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  for (const Transform* root : roots) {
    bool covered = false;
    for (const Transform* up = root->parent(); up && !covered; up = up->parent())
      covered = std::binary_search(roots.begin(), roots.end(), up);
    if (!covered) collectColliders(*root, also);
  }
  std::sort(also.begin(), also.end(), [this](ColliderId a, ColliderId b) {
    return colliders_.at(a).order < colliders_.at(b).order;
  });
  also.erase(std::unique(also.begin(), also.end()), also.end());
  for (const ColliderId id : also) reattach(id);
  GiveBack(t_spareRoots, std::move(roots));
  GiveBack(t_spareIds, std::move(also));
}

void PhysicsSystem::collectColliders(const Transform& root, std::vector<ColliderId>& out) const {
  for (const auto& component : root.gameObject().components()) {
    const auto* collider = dynamic_cast<const Collider*>(component.get());
    if (!collider || !collider->inWorld()) continue;
    const ColliderEntry* entry = colliders_.find(collider->physicsId());
    if (entry && entry->owner == collider) out.push_back(collider->physicsId());
  }
  for (const Transform* child : root.children()) collectColliders(*child, out);
}

void PhysicsSystem::build(ColliderId id, BodyId body, bool drives) {
  destroyObject(id);
  ColliderEntry& e = colliders_.at(id);
  const Collider& c = *e.owner;
  e.body = body;
  e.drives = drives;
  e.shapeScale = AbsScale(c);
  e.shape = e.link->buildShape(e.shapeScale);
  const btTransform pose = PoseOf(c, e.link->localCenter());
  if (drives) {
    BodyEntry& b = bodies_.at(body);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, e.shape.get());
    info.m_startWorldTransform = pose;
    auto rb = std::make_unique<btRigidBody>(info);
    const bool kinematic = b.owner->isKinematic();
    rb->setLinearVelocity(kinematic ? btVector3(0, 0, 0) : ToBt(b.kept.velocity));
    rb->setAngularVelocity(kinematic ? btVector3(0, 0, 0) : ToBt(b.kept.angularVelocity));
    b.primary = id;
    e.object = std::move(rb);
  } else {
    e.object = std::make_unique<btCollisionObject>();
    e.object->setWorldTransform(pose);
    e.object->setInterpolationWorldTransform(pose);
    // Moved by code; kinematic for the solver when it belongs to a body.
    e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (body ? btCollisionObject::CF_KINEMATIC_OBJECT : 0));
  }
  e.object->setCollisionShape(e.shape.get());
  e.object->setUserPointer(e.owner);
  e.object->setUserIndex(static_cast<int>(id.index));
  applyTriggerFlag(e);
  insert(e);
  e.writtenPosition = c.transform().position();
  e.writtenRotation = c.transform().rotation();
  e.placedStamp = kUnplaced;
}

void PhysicsSystem::insert(ColliderEntry& e) {
  e.layer = e.owner->gameObject().layer();
  const int group = static_cast<int>(LayerBit(e.layer));
  const int mask = -1;  // all layers collide with each other
  // Never deactivated: a sleeping object would miss overlaps with things moved by code.
  e.object->forceActivationState(DISABLE_DEACTIVATION);
  if (auto* rb = btRigidBody::upcast(e.object.get())) {
    // Before adding: the world files a body as static or moving by its flags on entry.
    ConfigureBody(*rb, *bodies_.at(e.body).owner, gravity_);
    world_->addRigidBody(rb, group, mask);
  } else {
    world_->addCollisionObject(e.object.get(), group, mask);
  }
}

void PhysicsSystem::extract(ColliderEntry& e) {
  if (auto* rb = btRigidBody::upcast(e.object.get())) {
    world_->removeRigidBody(rb);
  } else {
    world_->removeCollisionObject(e.object.get());
  }
}

void PhysicsSystem::destroyObject(ColliderId id) {
  ColliderEntry& e = colliders_.at(id);
  if (!e.object) return;
  if (auto* rb = btRigidBody::upcast(e.object.get())) {
    if (BodyEntry* b = bodies_.find(e.body)) {
      // Kept for whichever collider simulates the body next.
      const bool moving = !b->owner->isKinematic();
      b->kept.velocity = moving ? ToVec(rb->getLinearVelocity()) : Vec3(0);
      b->kept.angularVelocity = moving ? ToVec(rb->getAngularVelocity()) : Vec3(0);
      if (b->primary == id) b->primary = {};
    }
  }
  extract(e);
  e.object.reset();
  e.shape.reset();
}

void PhysicsSystem::reinsert(ColliderId id) {
  ColliderEntry* e = colliders_.find(id);
  if (!e || !e->object) return;
  extract(*e);
  insert(*e);
  e->placedStamp = kUnplaced;
}

void PhysicsSystem::rebuildShape(ColliderId id) {
  ColliderEntry* e = colliders_.find(id);
  if (!e || !e->object) return;
  extract(*e);
  e->shapeScale = AbsScale(*e->owner);
  e->shape = e->link->buildShape(e->shapeScale);
  e->object->setCollisionShape(e->shape.get());
  if (auto* rb = btRigidBody::upcast(e->object.get()))
    ConfigureBody(*rb, *bodies_.at(e->body).owner, gravity_);  // inertia
  const btTransform pose = PoseOf(*e->owner, e->link->localCenter());
  e->object->setWorldTransform(pose);
  e->object->setInterpolationWorldTransform(pose);
  insert(*e);
  e->placedStamp = kUnplaced;
}

const btCollisionShape* PhysicsSystem::shapeOf(ColliderId id) const {
  const ColliderEntry* e = colliders_.find(id);
  return e ? e->shape.get() : nullptr;
}

void PhysicsSystem::resizeShape(ColliderEntry& e, bool aabbs) {
  e.shapeScale = AbsScale(*e.owner);
  e.link->resizeShape(*e.shape, e.shapeScale);
  if (auto* rb = btRigidBody::upcast(e.object.get()))
    ConfigureBody(*rb, *bodies_.at(e.body).owner, gravity_);  // inertia
  const btTransform pose = PoseOf(*e.owner, e.link->localCenter());
  e.object->setWorldTransform(pose);
  e.object->setInterpolationWorldTransform(pose);
  // Contact points were found for the old size and would linger: the pairs stay, their
  // points are found again in the next step.
  if (btBroadphaseProxy* proxy = e.object->getBroadphaseHandle())
    broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
  if (aabbs) world_->updateSingleAabb(e.object.get());
}

void PhysicsSystem::updateTriggerFlag(ColliderId id) {
  if (ColliderEntry* e = colliders_.find(id)) applyTriggerFlag(*e);
}

void PhysicsSystem::applyTriggerFlag(ColliderEntry& e) {
  if (!e.object) return;
  int flags = e.object->getCollisionFlags();
  if (e.owner->isTrigger()) {
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  } else {
    flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  }
  e.object->setCollisionFlags(flags);
}

// --- Bodies ------------------------------------------------------------------------------

BodyId PhysicsSystem::addBody(Rigidbody& body, BodyLink& link, const Motion& kept) {
  const BodyId id = bodies_.add(BodyEntry{&body, &link, {}, kept});
  bodyIds_[&body] = id;
  // Only colliders on its object and below can belong to it now; they are rebuilt in
  // joining order, so the first of its own object's colliders becomes the primary.
  std::vector<ColliderId> affected;
  collectColliders(body.transform(), affected);
  reattachMoved(std::move(affected));
  return id;
}

void PhysicsSystem::removeBody(BodyId id, Motion& kept) {
  BodyEntry* b = bodies_.find(id);
  if (!b) return;
  bodyIds_.erase(b->owner);
  // Its colliders pass to the next body up, or to none.
  std::vector<ColliderId> affected = TakeSpare(t_spareIds);
  for (const ColliderId c : order_)
    if (colliders_.at(c).body == id) affected.push_back(c);
  reattachMoved(std::move(affected));
  kept = bodies_.at(id).kept;
  bodies_.remove(id);
}

btRigidBody* PhysicsSystem::simulatedBody(BodyId id) const {
  const BodyEntry* b = bodies_.find(id);
  const ColliderEntry* primary = b ? colliders_.find(b->primary) : nullptr;
  return primary ? btRigidBody::upcast(primary->object.get()) : nullptr;
}

Collider* PhysicsSystem::primaryCollider(BodyId id) const {
  const BodyEntry* b = bodies_.find(id);
  const ColliderEntry* primary = b ? colliders_.find(b->primary) : nullptr;
  return primary ? primary->owner : nullptr;
}

Motion* PhysicsSystem::keptMotion(BodyId id) {
  BodyEntry* b = bodies_.find(id);
  return b ? &b->kept : nullptr;
}

void PhysicsSystem::configureBody(BodyId id) {
  if (btRigidBody* rb = simulatedBody(id)) ConfigureBody(*rb, *bodies_.at(id).owner, gravity_);
}

void PhysicsSystem::restartBody(BodyId id) {
  btRigidBody* rb = simulatedBody(id);
  if (!rb) return;
  // Either way the body starts the new mode at rest: a kinematic body's velocity is only
  // what Bullet derived from the transform's moves.
  rb->setLinearVelocity(btVector3(0, 0, 0));
  rb->setAngularVelocity(btVector3(0, 0, 0));
  rb->clearForces();
  const ColliderId primary = bodies_.at(id).primary;
  ColliderEntry& e = colliders_.at(primary);
  e.writtenPosition = e.owner->transform().position();
  e.writtenRotation = e.owner->transform().rotation();
  e.placedStamp = kUnplaced;
  // Bullet sorts bodies into static and moving ones when they are added.
  reinsert(primary);
}

// --- The step ----------------------------------------------------------------------------

bool PhysicsSystem::isDynamic(const ColliderEntry& e) const {
  return e.drives && !bodies_.at(e.body).owner->isKinematic();
}

void PhysicsSystem::syncPoses(bool aabbs) {
  // A collider moved under another rigid body (or out from under one) belongs to it now.
  if (hierarchyChanged()) reattachMoved();
  for (size_t i = 0; i < order_.size(); ++i) {
    const ColliderId id = order_[i];
    ColliderEntry& e = colliders_.at(id);
    const Transform& t = e.owner->transform();
    const uint64_t stamp = t.poseStamp();
    // Same stamp: the world pose and scale are those it was placed at.
    const bool moved = stamp != e.placedStamp;
    if (moved && AbsScale(*e.owner) != e.shapeScale) {
      resizeShape(e, aabbs);  // also places it
      if (e.layer != e.owner->gameObject().layer()) reinsert(id);
      e.placedStamp = stamp;
      continue;
    }
    if (e.layer != e.owner->gameObject().layer()) {
      reinsert(id);
      e.placedStamp = kUnplaced;
    }
    if (stamp == e.placedStamp) continue;
    e.placedStamp = stamp;
    btCollisionObject& object = *e.object;
    const bool dynamic = isDynamic(e);
    if (dynamic) {
      // Dynamic bodies own their pose, unless code has moved the transform since.
      if (t.position() == e.writtenPosition && t.rotation() == e.writtenRotation) continue;
      e.writtenPosition = t.position();
      e.writtenRotation = t.rotation();
    }
    const btTransform pose = PoseOf(*e.owner, e.link->localCenter());
    if (SamePose(pose, object.getWorldTransform())) continue;
    object.setWorldTransform(pose);
    if (dynamic) object.setInterpolationWorldTransform(pose);
    if (aabbs) world_->updateSingleAabb(&object);
  }
}

void PhysicsSystem::writeBack() {
  for (const ColliderId id : order_) {
    ColliderEntry& e = colliders_.at(id);
    if (!isDynamic(e)) continue;
    const btTransform& pose = e.object->getWorldTransform();
    const Quat rotation = ToQuat(pose.getRotation());
    Transform& t = e.owner->transform();
    const Vec3 offset = rotation * (e.link->localCenter() * t.lossyScale());
    t.setPositionAndRotation(ToVec(pose.getOrigin()) - offset, rotation);
    e.writtenPosition = t.position();
    e.writtenRotation = t.rotation();
    e.placedStamp = t.poseStamp();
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
  candidates_.clear();
  begins_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const ColliderEntry* a = entryOf(m->getBody0());
    const ColliderEntry* b = entryOf(m->getBody1());
    if (!a || !b || !(a->owner->isTrigger() || b->owner->isTrigger()) || !(a->body || b->body))
      continue;
    bool touching = false;
    for (int p = 0; p < m->getNumContacts() && !touching; ++p)
      touching = m->getContactPoint(p).getDistance() <= kOverlapDistance;
    if (!touching) continue;
    const PairKey key = keyOf(*a->owner, *b->owner);
    current_.push_back(key);
    if (!std::binary_search(overlaps_.begin(), overlaps_.end(), key))
      candidates_.push_back({key, static_cast<uint32_t>(candidates_.size()), a, b});
  }
  // A compound pair may have several manifolds; it counts once, as its first one in contact
  // order. Sorting instead of searching keeps this n log n however many pairs touch.
  std::sort(current_.begin(), current_.end());
  current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
  overlaps_.swap(current_);
  if (candidates_.empty()) return;
  std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& x, const Candidate& y) {
    return x.key != y.key ? x.key < y.key : x.at < y.at;
  });
  candidates_.erase(std::unique(candidates_.begin(), candidates_.end(),
                                [](const Candidate& x, const Candidate& y) { return x.key == y.key; }),
                    candidates_.end());
  std::sort(candidates_.begin(), candidates_.end(),
            [](const Candidate& x, const Candidate& y) { return x.at < y.at; });
  for (const Candidate& c : candidates_) begins_.push_back({c.a->owner, c.b->owner});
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
  // A receiver may have left and come back since the overlap was found: its entry now.
  auto stream = [this](Collider& self, Collider& other) {
    colliders_.at(self.physicsId()).link->triggerEntered(other);
  };
  for (const Begin& e : begins) {
    if (receives(e.a, e.b)) stream(*e.a, *e.b);
    if (receives(e.b, e.a)) stream(*e.b, *e.a);
    if (receives(e.a, e.b)) e.a->gameObject().sendTriggerEnter(*e.b);
    if (receives(e.b, e.a)) e.b->gameObject().sendTriggerEnter(*e.a);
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
