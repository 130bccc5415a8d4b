// Two engines in one process: the tweens, audio and physics of one never see the other's
// objects, and a handle kept from an engine that has gone is merely dead.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/assembly/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "tests/engine/audio/SoundBytes.h"

namespace engine {
namespace {

// Both engines are built alike, each with a scene called "Main", so an object that strayed across
// would find a matching place to land. The scene pointers do not own anything: they are good only
// while their engine lives.
class SystemsApart : public ::testing::Test {
 protected:
  void SetUp() override {
    first_ = std::make_unique<Engine>();
    second_ = std::make_unique<Engine>();
    firstScene_ = &first_->scenes().createScene("Main");
    secondScene_ = &second_->scenes().createScene("Main");
  }

  // The box is 4 by 4 across and 1 deep around the given position, so a ray along z meets its
  // front face half a unit before the centre.
  GameObject& box(Scene& scene, const char* name, const Vec3& position) {
    GameObject& go = GameObject::Create(name, &scene);
    go.transform().setPosition(position);
    go.addComponent<BoxCollider>().setSize({4, 4, 1});
    return go;
  }

  std::unique_ptr<Engine> first_;
  std::unique_ptr<Engine> second_;
  Scene* firstScene_ = nullptr;
  Scene* secondScene_ = nullptr;
};

TEST_F(SystemsApart, TweensPlayOnTheirOwnEnginesFramesAndSequencesRefuseTheOthers) {
  Transform& mine = GameObject::Create("Mine", firstScene_).transform();
  Transform& theirs = GameObject::Create("Theirs", secondScene_).transform();
  // No manager is passed here: the tween joins the engine that owns the transform, as the two
  // counts of one below show.
  tween::Tween moveMine = tween::DOMove(mine, {10, 0, 0}, 1).SetEase(tween::Ease::Linear);
  tween::Tween moveTheirs = tween::DOMove(theirs, {0, 10, 0}, 1).SetEase(tween::Ease::Linear);
  EXPECT_EQ(first_->tweens().activeCount(), 1u);
  EXPECT_EQ(second_->tweens().activeCount(), 1u);
  EXPECT_FALSE(moveMine == moveTheirs) << "the first tween of each: same slot, other engine";

  // A frame is 1/60 s, so 30 frames are half of the one-second linear move: x goes from 0 to 5.
  first_->runFrames(30);
  EXPECT_NEAR(mine.position().x, 5, 1e-3);
  EXPECT_EQ(theirs.position(), Vec3(0)) << "the second engine ran no frame";

  second_->tweens().KillAll();
  EXPECT_FALSE(moveTheirs.IsActive());
  EXPECT_TRUE(moveMine.IsActive());

  float value = 0;
  // A tween over a plain variable has no object to lead to an engine, so the manager is named.
  // Both lambdas hold value by reference, so it has to outlive the tween.
  tween::Tween other = tween::To(
      second_->tweens(), [&value] { return value; }, [&value](float v) { value = v; }, 1, 0.5f);
  tween::Sequence seq = tween::Sequence::Create(first_->tweens());
  seq.Append(other);
  // Had the append been accepted, the sequence would last the tween's 0.5 s.
  EXPECT_FLOAT_EQ(seq.Duration(), 0.0f) << "a tween of another engine stays out";

  // The second engine goes: its handles read as dead, the first plays on.
  second_.reset();
  // Only the handles are used from here on; theirs and secondScene_ pointed into the engine that
  // has gone. Kill does nothing, and AddOnComplete answers 0 for a callback it could not add.
  EXPECT_FALSE(other.IsActive());
  other.Kill();
  EXPECT_EQ(other.AddOnComplete([] {}), 0u);
  first_->runFrames(30);
  EXPECT_NEAR(mine.position().x, 10, 1e-3);
}

TEST_F(SystemsApart, RaysAndGravityStayInTheirOwnWorld) {
  box(*firstScene_, "Near", {0, 0, 5});
  box(*secondScene_, "Far", {0, 0, 20});
  const Ray forward{{0, 0, 0}, {0, 0, 1}};
  struct Case {
    const char* world;
    Engine* engine;
    const char* hit;
    float distance;
  };
  // Both boxes lie on the same ray. If the worlds were shared, the second cast would stop at Near,
  // at 5 - 0.5 = 4.5, and never report Far at 20 - 0.5 = 19.5.
  const Case cases[] = {{"first", first_.get(), "Near", 4.5f},
                        {"second", second_.get(), "Far", 19.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.world);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.engine->context(), forward, hit, 100, -1));
    EXPECT_EQ(hit.collider->gameObject().name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3);
  }

  Physics::setGravity(first_->context(), {2, 0, 0});
  EXPECT_EQ(Physics::gravity(first_->context()), Vec3(2, 0, 0));
  EXPECT_EQ(Physics::gravity(second_->context()), Vec3(0, -9.81f, 0));
}

TEST_F(SystemsApart, ListenersVolumeAndSourceClocksBelongToOneEngine) {
  GameObject& hearing = GameObject::Create("Hearing", firstScene_);
  hearing.addComponent<audio::AudioListener>();
  auto& source = GameObject::Create("Source", secondScene_).addComponent<audio::AudioSource>();
  // Playing then starts at the explicit Play below and at no other moment.
  source.setPlayOnAwake(false);
  source.setClip(audio::AudioClip::FromBytes(audio::test::Wav(0.5), "test"));
  source.Play();
  EXPECT_EQ(first_->audio().listenerCount(), 1);
  EXPECT_EQ(second_->audio().listenerCount(), 0);

  audio::AudioListener::setVolume(first_->context(), 0.25f);
  EXPECT_FLOAT_EQ(audio::AudioListener::volume(first_->context()), 0.25f);
  EXPECT_FLOAT_EQ(audio::AudioListener::volume(second_->context()), 1.0f);

  first_->runFrames(15);
  EXPECT_EQ(source.time(), 0.0f) << "the first engine's frames do not play the second's sources";
  // 15 frames of 1/60 s are 0.25 s, half of the clip, so the source is still playing when its time
  // is read.
  second_->runFrames(15);
  EXPECT_NEAR(source.time(), 0.25f, 1e-4);
}

}  // namespace
}  // namespace engine
