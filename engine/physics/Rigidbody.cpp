/*
 * Stores a body's settings and turns them into a Bullet body's mass, flags, axis factors, damping
 * and gravity. OnEnable joins the physics world and hands it the stored motion; leave() and
 * leftWorld() are the two ways out, and both clear world_ and id_. While simulated, the Bullet
 * body is looked up by id for each call and holds the velocities; otherwise they live in the
 * record that kept() picks. Content loading writes the settings fields directly, not through the
 * setters.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {
namespace {

using physics::ToBt;
using physics::ToVec;

// Bullet treats a mass of 0 as a static body, so setMass never goes below this.
constexpr float kMinMass = 1e-7f;

// Bullet damps by (1 - d)^dt each step; Unity-style drag divides velocity by (1 + drag dt).
// The d that matches at the fixed step.
btScalar DampingFor(float drag) {
  // Written as a negation so that NaN also gives no damping, along with zero and negative drag.
  if (!(drag > 0)) return 0;
  const double dt = Time::kFixedDeltaTime;
  // Solves (1 - d)^dt = 1 / (1 + dt * drag) for d. With drag 1 and a step of 0.02, d = 1 - (1 /
  // 1.02)^50, about 0.63, and one step then divides velocity by 1.02.
  return static_cast<btScalar>(1.0 - std::pow(1.0 / (1.0 + dt * drag), 1.0 / dt));
}

// Gives 0 for a frozen axis and 1 for a free one; Bullet multiplies forces and impulses by these
// factors.
btVector3 FreeAxes(uint32_t constraints, uint32_t x, uint32_t y, uint32_t z) {
  return btVector3((constraints & x) ? 0 : 1, (constraints & y) ? 0 : 1, (constraints & z) ? 0 : 1);
}

}  // namespace

namespace physics {

// Applies every setting afresh, so it can be run again on a live body after any change. The mass
// comes before the gravity because Bullet turns the acceleration into a force using the body's
// mass.
void ConfigureBody(btRigidBody& b, const Rigidbody& settings, const Vec3& gravity) {
  // Trigger state belongs to the collider; everything else is the body's.
  const int keep = b.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
  const uint32_t constraints = settings.constraints();
  if (settings.isKinematic()) {
    b.setMassProps(0, btVector3(0, 0, 0));
    // setCollisionFlags replaces the whole set, so the trigger bit in keep has to be put back here
    // and in the dynamic branch.
    b.setCollisionFlags(keep | btCollisionObject::CF_STATIC_OBJECT |
                        btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    // Stays zero without a shape; Bullet reads zero inertia as no rotation about that axis.
    btVector3 inertia(0, 0, 0);
    if (b.getCollisionShape())
      b.getCollisionShape()->calculateLocalInertia(settings.mass(), inertia);
    b.setMassProps(settings.mass(), inertia);
    b.setCollisionFlags(keep);
  }
  // setMassProps changes only the local inertia; this rebuilds the world-space tensor from it and
  // the current orientation.
  b.updateInertiaTensor();
  b.setLinearFactor(FreeAxes(constraints, FreezePositionX, FreezePositionY, FreezePositionZ));
  b.setAngularFactor(FreeAxes(constraints, FreezeRotationX, FreezeRotationY, FreezeRotationZ));
  b.setDamping(DampingFor(settings.drag()), DampingFor(settings.angularDrag()));
  if (settings.useGravity() && !settings.isKinematic()) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(ToBt(gravity));
  } else {
    // Without this flag, Bullet would give a dynamic body the world's gravity again when it is
    // added to the world.
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
  // The body never falls asleep, so forces and velocities set later act without waking it first.
  // The forced call is needed because setActivationState will not leave some states.
  b.forceActivationState(DISABLE_DEACTIVATION);
}

}  // namespace physics

Rigidbody::~Rigidbody() {
  // Normally gone already (OnDisable runs before destruction); never leave the world
  // naming a freed component.
  active_ = false;
  leave();
}

btRigidBody* Rigidbody::body() const { return world_ ? world_->simulatedBody(id_) : nullptr; }

// Returns a reference into the world's entry or to motion_, so a write lands wherever the velocity
// will next be read.
physics::Motion& Rigidbody::kept() {
  if (world_)
    if (physics::Motion* m = world_->keptMotion(id_)) return *m;
  return motion_;
}

const physics::Motion& Rigidbody::kept() const { return const_cast<Rigidbody*>(this)->kept(); }

Collider* Rigidbody::primaryCollider() const {
  return world_ ? world_->primaryCollider(id_) : nullptr;
}

void Rigidbody::setMass(float mass) {
  mass_ = std::max(mass, kMinMass);
  if (world_) world_->configureBody(id_);
}

void Rigidbody::setDrag(float drag) {
  drag_ = std::max(drag, 0.0f);
  // setDamping takes both values at once, so the unchanged angular one is passed along too.
  if (btRigidBody* b = body()) b->setDamping(DampingFor(drag_), DampingFor(angularDrag_));
}

void Rigidbody::setAngularDrag(float angularDrag) {
  angularDrag_ = std::max(angularDrag, 0.0f);
  if (btRigidBody* b = body()) b->setDamping(DampingFor(drag_), DampingFor(angularDrag_));
}

void Rigidbody::setUseGravity(bool useGravity) {
  if (useGravity_ == useGravity) return;
  useGravity_ = useGravity;
  if (world_) world_->configureBody(id_);
}

void Rigidbody::setIsKinematic(bool isKinematic) {
  // Returning early keeps a repeated call with the same value from restarting the body.
  if (isKinematic_ == isKinematic) return;
  isKinematic_ = isKinematic;
  if (world_) world_->restartBody(id_);
}

void Rigidbody::setConstraints(uint32_t constraints) {
  // Drops bits that name no axis: 3 becomes 2, since bit 0 is not in FreezeAll.
  constraints_ = constraints & FreezeAll;
  if (btRigidBody* b = body()) {
    b->setLinearFactor(FreeAxes(constraints_, FreezePositionX, FreezePositionY, FreezePositionZ));
    b->setAngularFactor(FreeAxes(constraints_, FreezeRotationX, FreezeRotationY, FreezeRotationZ));
    // The factors filter only later pushes; speed already present along a newly frozen axis would
    // carry on, so it is removed here.
    b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
    b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
  }
}

Vec3 Rigidbody::velocity() const {
  if (const btRigidBody* b = body()) return ToVec(b->getLinearVelocity());
  return kept().velocity;
}

void Rigidbody::setVelocity(const Vec3& velocity) {
  if (btRigidBody* b = body()) {
    // Frozen axes stay frozen, whoever sets the velocity.
    if (!isKinematic_) b->setLinearVelocity(ToBt(velocity) * b->getLinearFactor());
    return;
  }
  // Stored as given: neither the kinematic setting nor the constraints filter a velocity set while
  // unsimulated.
  kept().velocity = velocity;
}

Vec3 Rigidbody::angularVelocity() const {
  if (const btRigidBody* b = body()) return ToVec(b->getAngularVelocity());
  return kept().angularVelocity;
}

void Rigidbody::setAngularVelocity(const Vec3& angularVelocity) {
  if (btRigidBody* b = body()) {
    if (!isKinematic_) b->setAngularVelocity(ToBt(angularVelocity) * b->getAngularFactor());
    return;
  }
  kept().angularVelocity = angularVelocity;
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (const btRigidBody* b = body()) return ToVec(b->getCenterOfMassPosition());
  return gameObject().transform().position();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  btRigidBody* b = body();
  if (!b || isKinematic_) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Multiplying by the mass cancels Bullet's division by it. For VelocityChange below, mass 2
      // and a change of 3 give an impulse of 6, and 6 / 2 is 3 again.
      b->applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      b->applyCentralImpulse(f * mass_);
      break;
  }
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
  btRigidBody* b = body();
  if (!b || isKinematic_) return;
  const btVector3 f = ToBt(force);
  // Bullet expects the offset from the centre of mass in world axes, not a world position; the
  // torque is this arm crossed with the force.
  const btVector3 arm = ToBt(position) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      b->applyForce(f, arm);
      break;
    case ForceMode::Acceleration:
      b->applyForce(f * mass_, arm);
      break;
    case ForceMode::Impulse:
      b->applyImpulse(f, arm);
      break;
    case ForceMode::VelocityChange:
      b->applyImpulse(f * mass_, arm);
      break;
  }
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vec3& explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
  btRigidBody* b = body();
  if (!b || isKinematic_) return;
  const Vec3 closest = primaryCollider()->ClosestPoint(explosionPosition);
  // Distance to the collider's surface, not its centre, so a large body is reached sooner.
  const float reach = glm::length(closest - explosionPosition);
  float falloff = 1;
  if (explosionRadius > 0) {
    if (reach >= explosionRadius) return;
    // With radius 10 and reach 4 the push keeps 0.6 of its strength.
    falloff = 1 - reach / explosionRadius;
  }
  // Only the direction uses the lowered point; the falloff above does not. A blast 3 to the side
  // of the centre of mass with modifier 4 pushes along (3, 4) / 5, mostly upwards.
  const Vec3 origin = explosionPosition - Vec3(0, upwardsModifier, 0);
  Vec3 direction = worldCenterOfMass() - origin;
  const float length = glm::length(direction);
  // A blast right at the centre of mass has no direction of its own: push upwards.
  direction = length > 1e-6f ? direction / length : kUp;
  AddForceAtPosition(direction * (explosionForce * falloff), closest, mode);
}

void Rigidbody::OnEnable() {
  active_ = true;
  // Without physics the component stays active but unsimulated, and an existing entry is never
  // added twice.
  if (world_ || !context().hasPhysics()) return;
  world_ = &context().physics();
  id_ = world_->addBody(*this, *this, motion_);
}

void Rigidbody::OnDisable() {
  active_ = false;
  leave();
}

// Clears the link before calling removeBody, so anything that reaches back into this component
// meanwhile finds it outside the world. A second call does nothing.
void Rigidbody::leave() {
  if (!world_) return;
  physics::PhysicsSystem* world = world_;
  const physics::BodyId id = id_;
  world_ = nullptr;
  id_ = {};
  world->removeBody(id, motion_);
}

// The exit started by the world's side: takes back the motion and drops the pointer, so a later
// leave() will not touch that world.
void Rigidbody::leftWorld(const physics::Motion& kept) {
  motion_ = kept;
  world_ = nullptr;
  id_ = {};
}

}  // namespace engine

namespace engine {
namespace {

struct ConstraintName {
  const char* name;
  uint32_t bits;
};
constexpr ConstraintName kConstraintNames[] = {
    {"None", None},
    {"FreezePositionX", FreezePositionX},
    {"FreezePositionY", FreezePositionY},
    {"FreezePositionZ", FreezePositionZ},
    {"FreezeRotationX", FreezeRotationX},
    {"FreezeRotationY", FreezeRotationY},
    {"FreezeRotationZ", FreezeRotationZ},
    {"FreezePosition", FreezePosition},
    {"FreezeRotation", FreezeRotation},
    {"FreezeAll", FreezeAll},
};

// Matches the exact, case-sensitive name. Nothing is returned after fail, so this relies on fail
// not returning.
uint32_t ReadConstraintName(const content::Json& v, content::ReadContext& ctx) {
  std::string name;
  content::ReadValue(v, name, ctx);
  for (const ConstraintName& c : kConstraintNames)
    if (name == c.name) return c.bits;
  ctx.fail("unknown constraint '" + name +
           "' (expected None, FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, "
           "FreezeRotation or FreezeAll)");
}

float ReadAtLeast(const content::Json& v, content::ReadContext& ctx, float min, bool inclusive) {
  float value = 0;
  content::ReadValue(v, value, ctx);
  // NaN passes both comparisons, hence the separate finite check. With min 0, a mass of 0 is
  // refused but a drag of 0 is accepted.
  if (!std::isfinite(value) || value < min || (!inclusive && value == min))
    ctx.fail(fmt::format("must be {} {}, found {}", inclusive ? "at least" : "above", min, value));
  return value;
}

}  // namespace

void Rigidbody::Reflect(content::Fields<Rigidbody>& f) {
  using content::Json;
  using content::ReadContext;
  f.custom("mass", false,
           [](Rigidbody& r, const Json& v, ReadContext& ctx) {
             r.mass_ = ReadAtLeast(v, ctx, 0, false);
           })
      .custom("drag", false,
              [](Rigidbody& r, const Json& v, ReadContext& ctx) {
                r.drag_ = ReadAtLeast(v, ctx, 0, true);
              })
      .custom("angularDrag", false,
              [](Rigidbody& r, const Json& v, ReadContext& ctx) {
                r.angularDrag_ = ReadAtLeast(v, ctx, 0, true);
              })
      .optional("useGravity", &Rigidbody::useGravity_)
      .optional("isKinematic", &Rigidbody::isKinematic_)
      .custom("constraints", false, [](Rigidbody& r, const Json& v, ReadContext& ctx) {
        // A list of names, or one name on its own.
        uint32_t bits = 0;
        if (v.is_array()) {
          for (size_t i = 0; i < v.size(); ++i) {
            content::FieldScope scope(ctx, i);
            // Names add up: FreezePositionY (4) and FreezeRotation (112) give 116. An empty list
            // leaves 0, the same as None.
            bits |= ReadConstraintName(v[i], ctx);
          }
        } else {
          bits = ReadConstraintName(v, ctx);
        }
        r.constraints_ = bits;
      });
}

}  // namespace engine
