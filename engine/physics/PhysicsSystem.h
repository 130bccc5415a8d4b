#pragma once
// The physics world of one engine, owned by engine::Engine and reached through its context
// (EngineContext::physics(); gameplay code asks through engine::Physics).
//
// The system is the only owner of physics state: it keeps every Bullet collision object,
// shape and body in its own tables, together with which rigid body each collider belongs
// to. Collider and Rigidbody components hold the ids of their entries (PhysicsIds.h) and
// ask. Attachments are recorded when something changes (a collider joins or leaves, a body
// starts or stops, the hierarchy is re-parented), never derived again on a query. The scene
// manager tells the system which transforms were re-parented; only the colliders on and
// below those are checked again, at the next body or collider change or fixed step.
//
// Each fixed step (the frame loop's PhysicsStep phase) it
//   1. moves static colliders, kinematic bodies and attached colliders to their transforms,
//      and teleports dynamic bodies whose transform code has moved since the last step;
//      a collider whose transform stamp (Transform::poseStamp) is the one it was last placed
//      at is skipped without composing its pose, so a ray cast, which places colliders the
//      same way first, costs little when nothing has moved since;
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
// A collider whose lossy scale changes keeps its shape object: the shape takes the new size
// in place and its contact points are dropped, to be found again for the new size.
// Layer n is filter bit n; all layers collide with each other. Pairs of colliders that both
// lack a rigid body, or that belong to the same body, are never paired at all.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/IdTable.h"
#include "engine/physics/PhysicsIds.h"

class btCollisionObject;
class btCollisionShape;
class btRigidBody;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;

namespace engine {
class Collider;
class Rigidbody;
class SceneManager;
class Transform;
struct RaycastHit;
}  // namespace engine

namespace engine::physics {

// The filter bit of a layer (0..31); other values fall back to layer 0.
uint32_t LayerBit(int layer);

// Applies a Rigidbody's settings (mass, drag, gravity, constraints, kinematic) to the
// Bullet body that simulates it; defined beside Rigidbody.
void ConfigureBody(btRigidBody& simulated, const Rigidbody& settings, const Vec3& gravity);

class PhysicsSystem {
 public:
  // Hears of re-parenting from `scenes` for its lifetime.
  PhysicsSystem(FrameLoop& loop, SceneManager& scenes);
  ~PhysicsSystem();
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  Vec3 gravity() const { return gravity_; }
  void setGravity(const Vec3& gravity);

  bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask);

  // One fixed step of `dt` seconds; the frame loop calls it, tests may too.
  void step(float dt);

  // Colliders in the world now.
  size_t colliderCount() const { return order_.size(); }
  // Rigid bodies in the world now (enabled on live objects).
  size_t bodyCount() const { return bodies_.size(); }
  // Trigger overlaps currently known (pairs that began and have not ended).
  size_t overlapCount() const { return overlaps_.size(); }
  // Times a collider already in the world had its attachment derived again (after a body
  // came or went above it, or its subtree was re-parented): the cost re-parenting adds.
  uint64_t attachmentRechecks() const { return rechecks_; }

  // For Collider: joins in OnEnable, leaves in OnDisable.
  ColliderId addCollider(Collider& collider, ColliderLink& link);
  void removeCollider(ColliderId id);
  // The collider's shape settings changed.
  void rebuildShape(ColliderId id);
  // The Bullet shape of the collider now (nullptr for a stale id); to see it kept.
  const btCollisionShape* shapeOf(ColliderId id) const;
  // The collider switched between trigger and solid.
  void updateTriggerFlag(ColliderId id);
  // The rigid body the collider belongs to (its object's or the nearest ancestor's).
  Rigidbody* attachedBody(ColliderId id) const;

  // For Rigidbody: joins in OnEnable, leaves in OnDisable. `kept` is handed to the first
  // collider that simulates the body; removeBody gives back what the body had at the end.
  BodyId addBody(Rigidbody& body, BodyLink& link, const Motion& kept);
  void removeBody(BodyId id, Motion& kept);
  // The Bullet body that simulates it, or nullptr while it has no collider of its own.
  btRigidBody* simulatedBody(BodyId id) const;
  Collider* primaryCollider(BodyId id) const;
  // Its motion while it is not simulated (nullptr for a stale id).
  Motion* keptMotion(BodyId id);
  // Settings read only when Bullet configures a body (mass, gravity) changed.
  void configureBody(BodyId id);
  // Switched between kinematic and dynamic: starts the new mode at rest, re-filed.
  void restartBody(BodyId id);

 private:
  struct ColliderEntry {
    Collider* owner = nullptr;
    ColliderLink* link = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    BodyId body;               // attached body (own object or ancestor)
    bool drives = false;       // object is the body's simulated btRigidBody
    size_t order = 0;          // position in order_
    Vec3 shapeScale{1, 1, 1};  // lossy scale the shape was built for
    int layer = 0;             // layer the filter bits were set for
    // Transform stamp the object was last placed at; kUnplaced after anything else placed it.
    uint64_t placedStamp = kUnplaced;
    // Transform pose last written by a dynamic body, to notice code moving it.
    Vec3 writtenPosition{0, 0, 0};
    Quat writtenRotation{1, 0, 0, 0};
  };
  struct BodyEntry {
    Rigidbody* owner = nullptr;
    BodyLink* link = nullptr;
    ColliderId primary;  // whose collision object is this body
    Motion kept;
  };
  static constexpr uint64_t kUnplaced = ~uint64_t{0};
  struct PairKey {
    uint64_t a, b;
    bool operator==(const PairKey&) const = default;
    auto operator<=>(const PairKey&) const = default;
  };
  struct Begin {
    Handle<Collider> a, b;
  };
  // A possible begin: its pair and its place in contact order.
  struct Candidate {
    PairKey key;
    uint32_t at;
    const ColliderEntry* a;
    const ColliderEntry* b;
  };
  struct PairFilter;

  static PairKey keyOf(const Collider& a, const Collider& b);
  const ColliderEntry* entryOf(const btCollisionObject* object) const;
  // The body a collider on `from` belongs to now: the nearest enabled one up the hierarchy.
  BodyId findBody(const Transform& from) const;
  bool hierarchyChanged() const { return !moved_.empty(); }
  // Re-derives the attachment of one collider.
  void reattach(ColliderId id);
  // Re-derives the attachments of `also` and of the colliders below every transform
  // re-parented since the last call, each once, in joining order.
  void reattachMoved(std::vector<ColliderId> also = {});
  // Colliders in the world on `root` and below.
  void collectColliders(const Transform& root, std::vector<ColliderId>& out) const;
  // A body's primary collider left: the next of its object's colliders takes over.
  void handOver(BodyId body);
  // Replaces the collider's collision object for its current attachment.
  void build(ColliderId id, BodyId body, bool drives);
  // Takes the collider's collision object out of the world and frees it.
  void destroyObject(ColliderId id);
  // Gives the collider's shape the size of its current scale, in place.
  void resizeShape(ColliderEntry& entry, bool aabbs);
  void insert(ColliderEntry& entry);
  void extract(ColliderEntry& entry);
  // Re-enters a collider's object after a change Bullet reads only on insertion.
  void reinsert(ColliderId id);
  void applyTriggerFlag(ColliderEntry& entry);
  bool isDynamic(const ColliderEntry& entry) const;
  // Moves collision objects to their transforms; `aabbs` also refreshes broad-phase boxes
  // of what moved (the step does that itself).
  void syncPoses(bool aabbs);
  void writeBack();
  void collectBegins();
  void deliver();

  FrameLoop& loop_;
  SceneManager& scenes_;
  FrameLoop::HookId hook_ = 0;
  Vec3 gravity_{0, -9.81f, 0};
  // Declared in construction order; destroyed in reverse, the world first.
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  IdTable<ColliderEntry, ColliderTag> colliders_;
  IdTable<BodyEntry, BodyTag> bodies_;
  std::unordered_map<const Rigidbody*, BodyId> bodyIds_;
  std::vector<ColliderId> order_;  // colliders in the world, in joining order
  std::vector<Handle<Transform>> moved_;  // re-parented since attachments were last checked
  uint64_t rechecks_ = 0;
  std::vector<PairKey> overlaps_;  // sorted: trigger overlaps begun and not ended
  std::vector<PairKey> current_;   // scratch: this step's overlaps
  std::vector<Candidate> candidates_;  // scratch: this step's overlaps not known before
  std::vector<Begin> begins_;      // scratch: this step's new overlaps, in contact order
  bool delivering_ = false;
};

}  // namespace engine::physics
