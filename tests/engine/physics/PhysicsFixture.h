#pragma once
// A loaded scene in a running engine, and helpers that build physics objects in one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine::physics::test {

enum class Body { None, Kinematic, Dynamic };

// Writes "<object> hears <other>" for every OnTriggerEnter its object receives.
class TriggerLog final : public Component {
 public:
  explicit TriggerLog(std::vector<std::string>& log) : log_(log) {}
  void OnTriggerEnter(Collider& other) override {
    log_.push_back(gameObject().name() + " hears " + other.gameObject().name());
  }

 private:
  std::vector<std::string>& log_;
};

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() { engine_.scenes().createScene("Main"); }

  // A box of `size` at `position`; dynamic bodies float unless `gravity`.
  GameObject& box(const std::string& name, const Vec3& position, const Vec3& size, bool trigger,
                  Body body, bool gravity = false) {
    GameObject& go = GameObject::Create(engine_.context(), name);
    go.transform().setPosition(position);
    if (body != Body::None) {
      Rigidbody& rb = go.addComponent<Rigidbody>();
      rb.setIsKinematic(body == Body::Kinematic);
      rb.setUseGravity(gravity);
    }
    BoxCollider& c = go.addComponent<BoxCollider>();
    c.setSize(size);
    c.setIsTrigger(trigger);
    return go;
  }
  GameObject& sphere(const std::string& name, const Vec3& position, float radius, Body body) {
    GameObject& go = GameObject::Create(engine_.context(), name);
    go.transform().setPosition(position);
    go.addComponent<SphereCollider>().setRadius(radius);
    if (body != Body::None) {
      Rigidbody& rb = go.addComponent<Rigidbody>();
      rb.setIsKinematic(body == Body::Kinematic);
      rb.setUseGravity(false);
    }
    return go;
  }
  // Records both the collider's stream and the object's OnTriggerEnter calls into `log_`.
  void listen(GameObject& go) {
    Collider* c = go.getComponent<Collider>();
    subscriptions_.push_back(c->TriggerEnter().Subscribe([this, c](Collider* other) {
      log_.push_back(c->gameObject().name() + " sees " + other->gameObject().name());
    }));
    go.addComponent<TriggerLog>(log_);
  }
  // Enough frames for exactly `n` more fixed steps.
  void steps(int n) {
    const int64_t target = engine_.time().fixedStepCount() + n;
    while (engine_.time().fixedStepCount() < target) engine_.runFrame();
  }

  Engine engine_;
  std::vector<std::string> log_;
  std::vector<rx::Subscription> subscriptions_;
};

}  // namespace engine::physics::test
