/*
 * Destroys an object and checks through a handle that it stays alive until runFrame() has finished
 * the frame, after which the handle yields null.
 */
#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

TEST(Handle, ReportsDestroyedObjectAsGoneAfterTheFrame) {
  Engine engine;
  engine.scenes().createScene("Main");
  GameObject& go = GameObject::Create(engine.context(), "A");
  Handle<GameObject> h(&go);
  GameObject::Destroy(&go);
  EXPECT_TRUE(h.alive()) << "destruction is deferred to the end of the frame";
  engine.runFrame();
  EXPECT_FALSE(h.alive());
  EXPECT_EQ(h.get(), nullptr);
}

}  // namespace
}  // namespace engine
