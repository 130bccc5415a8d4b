/*
 * Drives the effect system against a real engine scene and a camera that merely counts shakes.
 * SetUp writes a small prefab, creates three inactive effect objects and binds these with the
 * camera and engine context, after which the container builds the system under test. The tests
 * then look at scene roots, object poses and the shake count rather than at the system's own
 * state. Frames are run between calls so that copies and destruction are judged as they stand
 * after a frame.
 */
#include "presentation/EffectSystem.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/Resources.h"
#include "engine/core/Scene.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// Only the shake is recorded. PlayCompleteEffect drops its callback without running it, so nothing
// that waits for a camera flight would continue with this double.
class CountingCamera final : public Game::IGameCamera {
 public:
  void PlayShakeEffect() override { ++shakes; }
  void PlayCompleteEffect(const engine::Transform&, std::function<void()>) override {}
  void ResetTransform() override {}
  engine::Ray Ray() const override { return {}; }
  int shakes = 0;
};

// The game scene's effect objects and the success template, bound as the compositions bind
// them; the template is a prefab file with an authored rotation.
class EffectSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    railsketch::RegisterContentTypes();
    root_ = std::filesystem::temp_directory_path() /
            ("railsketch-effects-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "prefabs");
    // The authored position (9, 9, 9) is used by no test, so a copy that kept it instead of the
    // requested position would show. The 90 degree turn and the child serve the same purpose for
    // rotation and hierarchy.
    std::ofstream(root_ / "prefabs" / "SuccessEffect.json")
        << R"({"object": {"name": "SuccessEffect", "position": [9, 9, 9], "rotation": [0, 90, 0],
               "children": [{"name": "Confetti"}]}})";
    engine_.resources().SetRoot(root_);
    scene_ = &engine_.scenes().createScene("Game");

    // The objects start inactive at (1, 2, 3), so an explosion has to change both the active flag
    // and the position to pass.
    auto effects = std::make_shared<engine::di::TransformList>();
    for (const char* name : {"Smoke", "Fire", "Debris"}) {
      GameObject& go = GameObject::Create(engine_.context(), name);
      go.transform().setPosition({1, 2, 3});
      go.setActive(false);
      effects->push_back(&go.transform());
      effectObjects_.push_back(&go);
    }
    container_.Bind<engine::Prefab>()
        .FromInstance(engine_.resources().Load<engine::Prefab>("SuccessEffect"))
        .WithId("SuccessEffectTemplate");
    container_.Bind<engine::di::TransformList>().FromInstance(effects).WithId("EffectObjects");
    container_.Bind<Game::IGameCamera>().FromInstance(&camera_);
    container_.Bind<engine::EngineContext>().FromInstance(&engine_.context()).AsSingle();
    container_.Bind<Game::EffectSystem>().AsCached();
    effects_ = container_.Resolve<Game::EffectSystem>();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Copies are recognised by the template's root name. One already marked for destruction is left
  // out, since it may still be listed among the roots.
  std::vector<GameObject*> successCopies() const {
    std::vector<GameObject*> out;
    for (GameObject* go : scene_->rootObjects())
      if (go->name() == "SuccessEffect" && !go->isDestroyPending()) out.push_back(go);
    return out;
  }

  engine::Engine engine_;
  std::filesystem::path root_;
  engine::Scene* scene_ = nullptr;
  std::vector<GameObject*> effectObjects_;
  CountingCamera camera_;
  // Declared after the engine and camera it refers to, so it is destroyed before them.
  engine::di::Container container_;
  Game::EffectSystem* effects_ = nullptr;
};

TEST_F(EffectSystemTest, ASecondSuccessEffectReplacesTheFirstAtTheNewPosition) {
  effects_->PlaySuccessEffect({1, 0, 1});
  engine_.runFrame();
  effects_->PlaySuccessEffect({4, 0, -2});
  engine_.runFrame();
  const std::vector<GameObject*> copies = successCopies();
  ASSERT_EQ(copies.size(), 1u);
  const engine::Transform& t = copies[0]->transform();
  EXPECT_EQ(t.position(), Vec3(4, 0, -2));
  // q and -q are the same rotation, hence the absolute value: a dot product of 1 or -1 both mean
  // no difference.
  EXPECT_NEAR(std::abs(glm::dot(t.rotation(), engine::EulerDegrees({0, 90, 0}))), 1.0f, 1e-5f)
      << "the template's own rotation";
  EXPECT_NE(t.find("Confetti"), nullptr);

  effects_->Clear();
  engine_.runFrame();
  EXPECT_TRUE(successCopies().empty());
}

TEST_F(EffectSystemTest, ExplosionMovesAndActivatesEveryObjectAndShakesOncePerObject) {
  effects_->PlayExplosionEffect({-3, 0.5f, 7});
  for (GameObject* go : effectObjects_) {
    SCOPED_TRACE(go->name());
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(go->transform().position(), Vec3(-3, 0.5f, 7));
  }
  // Three effect objects, one shake for each.
  EXPECT_EQ(camera_.shakes, 3);
}

TEST_F(EffectSystemTest, ClearWithoutASuccessEffectOnlyDeactivatesTheEffectObjects) {
  effects_->PlayExplosionEffect({0, 0, 0});
  engine_.runFrame();
  // Counted after the explosion, so the comparison below isolates what Clear does to the roots.
  const size_t rootsBefore = scene_->rootObjects().size();
  effects_->Clear();
  engine_.runFrame();
  for (GameObject* go : effectObjects_) EXPECT_FALSE(go->activeSelf()) << go->name();
  EXPECT_EQ(scene_->rootObjects().size(), rootsBefore) << "nothing destroyed";
  EXPECT_EQ(camera_.shakes, 3) << "clearing does not shake";
}

}  // namespace
