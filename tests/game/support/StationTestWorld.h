#pragma once
// A running engine for the station, passenger, stage and car tests: the shipped content
// (prefabs, clips) under a content root of its own, stage scenes written by each test into a
// temporary folder, and the passenger template bound at application level as "PeopleTemplate",
// as the composition binds it in play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/di/ProjectContext.h"

namespace stationtest {

inline constexpr float kEps = 1e-4f;

// World positions and rotations compared within kEps, naming what is compared.
inline void ExpectNear(const engine::Vec3& actual, const engine::Vec3& expected, const char* what) {
  EXPECT_NEAR(glm::distance(actual, expected), 0.0f, kEps)
      << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}
inline void ExpectSameRotation(const engine::Quat& a, const engine::Quat& b, const char* what) {
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, kEps) << what;
}

class StationTestWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    railsketch::RegisterContentTypes();
    engine_.resources().SetRoot(RAILSKETCH_CONTENT_DIR);
    scenesDir_ = std::filesystem::temp_directory_path() /
                 ("railsketch-stationpeople-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(scenesDir_);
    std::filesystem::create_directories(scenesDir_);
    engine_.scenes().setBuilder([dir = scenesDir_](engine::Scene& scene) {
      engine::content::SceneReader::BuildSceneFromFile(scene, dir / (scene.name() + ".json"));
    });
    peopleTemplate_ = engine_.resources().Load<engine::Prefab>("People");
    engine::di::ProjectContext::Start({});
    engine::di::ProjectContext::InstanceContainer()
        ->Bind<engine::Prefab>()
        .FromInstance(peopleTemplate_)
        .WithId("PeopleTemplate");
  }
  void TearDown() override {
    engine_.scenes().destroyAll();
    engine::di::ProjectContext::Reset();
    std::filesystem::remove_all(scenesDir_);
  }

  // Writes a scene file and loads it additively (its composition runs as in play).
  engine::Scene& LoadScene(const std::string& name, const std::string& json) {
    std::ofstream(scenesDir_ / (name + ".json")) << json;
    return engine_.scenes().loadScene(name);
  }

  // The first object of `scene` at `path` ("Stage/Start"), or a test failure.
  static engine::GameObject& Find(const engine::Scene& scene, const std::string& path) {
    const std::string root = path.substr(0, path.find('/'));
    for (engine::GameObject* go : scene.rootObjects()) {
      if (go->name() != root) continue;
      if (root.size() == path.size()) return *go;
      if (engine::Transform* t = go->transform().find(path.substr(root.size() + 1)))
        return t->gameObject();
    }
    ADD_FAILURE() << "no object '" << path << "' in scene " << scene.name();
    throw std::runtime_error("missing object " + path);
  }
  template <class T>
  static T& FindComponent(const engine::Scene& scene, const std::string& path) {
    T* c = Find(scene, path).getComponent<T>();
    if (!c) {
      ADD_FAILURE() << "no such component on '" << path << "'";
      throw std::runtime_error("missing component on " + path);
    }
    return *c;
  }

  engine::Engine engine_;
  std::shared_ptr<engine::Prefab> peopleTemplate_;
  std::filesystem::path scenesDir_;
};

}  // namespace stationtest
