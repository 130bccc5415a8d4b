#pragma once
// The physics world of one run, owned by engine::Engine and reached through current().
//
// Each fixed step (the frame loop's PhysicsStep phase) it
//   1. moves static colliders, kinematic bodies and attached colliders to their transforms,
//      and teleports dynamic bodies whose transform code has moved since the last step;
//   2. advances Bullet by exactly one fixed step (no sub-steps, no interpolation), so the
//      same inputs give the same results;
//   3. writes dynamic bodies' poses back to their transforms;
//   4. finds trigger overlaps that began in this step and delivers them. Overlaps are
//      collected first and delivered afterwards; before each delivery both colliders are
//      checked to still exist and the receiver to be enabled, so deliveries may destroy
//      objects or switch colliders freely.
//
// Every collider is one Bullet collision object: a btRigidBody when it is its body's
// primary collider, a plain collision object otherwise. Triggers are objects without
// contact response; their overlaps are read from the narrow phase's contact manifolds.
// Layer n is filter bit n; all layers collide with each other. Pairs of colliders that both
// lack a rigid body, or that belong to the same body, are never paired at all.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/loop/FrameLoop.h"

class btCollisionObject;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;

namespace engine {
class Collider;
class Rigidbody;
struct RaycastHit;
}  // namespace engine

namespace engine::physics {

// The filter bit of a layer (0..31); other values fall back to layer 0.
uint32_t LayerBit(int layer);

class PhysicsSystem {
 public:
  explicit PhysicsSystem(FrameLoop& loop);
  ~PhysicsSystem();
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // The running engine's world; throws std::logic_error when no engine exists.
  static PhysicsSystem& current();
  static bool exists();

  Vec3 gravity() const { return gravity_; }
  void setGravity(const Vec3& gravity);

  bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask);

  // One fixed step of `dt` seconds; the frame loop calls it, tests may too.
  void step(float dt);

  // Colliders in the world now.
  size_t colliderCount() const { return colliders_.size(); }
  // Trigger overlaps currently known (pairs that began and have not ended).
  size_t overlapCount() const { return overlaps_.size(); }

  // For the components.
  void add(Collider& collider);
  void remove(Collider& collider);
  void rebuildShape(Collider& collider);
  void updateTriggerFlag(Collider& collider);
  // A rigid body started or stopped: re-attach the colliders it concerns.
  void refreshAttachments();
  uint64_t seenHierarchy_ = 0;  // Transform::hierarchyVersion() at the last refresh
  // Re-enters a body's object after a change Bullet reads only on insertion.
  void reinsert(Collider& primary);

 private:
  struct PairKey {
    uint64_t a, b;
    friend bool operator==(const PairKey&, const PairKey&) = default;
    friend auto operator<=>(const PairKey&, const PairKey&) = default;
  };
  struct Begin {
    Handle<Collider> a, b;
  };

  static Rigidbody* findBody(const Collider& collider);
  static PairKey keyOf(const Collider& a, const Collider& b);
  // Replaces the collider's collision object for its current attachment.
  void build(Collider& collider, Rigidbody* body, bool drives);
  // Takes the collider's collision object out of the world and frees it.
  void destroyObject(Collider& collider);
  void insert(Collider& collider);
  void extract(Collider& collider);
  // Moves collision objects to their transforms; `aabbs` also refreshes broad-phase boxes
  // of what moved (the step does that itself).
  void syncPoses(bool aabbs);
  void writeBack();
  void collectBegins();
  void deliver();

  FrameLoop& loop_;
  FrameLoop::HookId hook_ = 0;
  Vec3 gravity_{0, -9.81f, 0};
  // Declared in construction order; destroyed in reverse, the world first.
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<Collider*> colliders_;  // in the world, in joining order
  std::vector<PairKey> overlaps_;     // sorted: trigger overlaps begun and not ended
  std::vector<PairKey> current_;      // scratch: this step's overlaps
  std::vector<Begin> begins_;         // scratch: this step's new overlaps, in contact order
  bool delivering_ = false;
};

}  // namespace engine::physics
