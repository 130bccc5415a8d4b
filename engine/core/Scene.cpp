#include "engine/core/Scene.h"

#include <algorithm>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {
// Roots a loaded scene has room for beyond its own before its list grows.
constexpr size_t kSpawnedRootsRoom = 32;
}  // namespace

GameObject* Scene::findRootWithTag(std::string_view tag) const {
  for (GameObject* go : roots_)
    if (go->compareTag(tag)) return go;
  return nullptr;
}

void Scene::addRoot(GameObject& object) { roots_.push_back(&object); }

void Scene::removeRoot(GameObject& object) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
}

SceneManager::SceneManager(EngineContext& context)
    : context_(context),
      persistent_(new Scene(*this, "DontDestroyOnLoad", -1)), staging_(new Scene(*this, "~Staging", -1)) {
  persistent_->loaded_ = true;
  persistent_->persistent_ = true;
}

SceneManager::~SceneManager() = default;

EngineContext& Scene::context() const { return manager_->context(); }

int SceneManager::buildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < sceneList_.size(); ++i)
    if (sceneList_[i] == name) return static_cast<int>(i);
  return -1;
}

Scene& SceneManager::createScene(const std::string& name) {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(*this, name, buildIndexOf(name))));
  Scene& scene = *scenes_.back();
  scene.loaded_ = true;
  if (!active_) active_ = &scene;
  return scene;
}

Scene& SceneManager::loadScene(const std::string& name) {
  if (!builder_) throw std::runtime_error("no scene builder set; cannot load scene '" + name + "'");
  std::unique_ptr<Scene> scene(new Scene(*this, name, buildIndexOf(name)));
  try {
    builder_(*scene);
  } catch (...) {
    // Objects of a scene that never loaded were never woken: remove them without callbacks.
    destroySceneObjects(*scene);
    throw;
  }
  Scene& ref = *scene;
  // Room for what play spawns into the scene (effects at its root) without growing the list.
  ref.roots_.reserve(ref.roots_.size() + kSpawnedRootsRoom);
  scenes_.push_back(std::move(scene));
  ref.loaded_ = true;
  if (!active_) active_ = &ref;
  if (onSceneBuilt) onSceneBuilt(ref);
  // Wake roots in load order; each wakes its own subtree, parents before children.
  const std::vector<GameObject*> roots = ref.roots_;
  for (GameObject* root : roots)
    if (root->scene_ == &ref) root->onHierarchyActiveChanged(false);
  if (onSceneLoaded) onSceneLoaded(ref);
  return ref;
}

std::shared_ptr<SceneOperation> SceneManager::loadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneOperation>();
  op->sceneName = name;
  pending_.push_back({true, op});
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::unloadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneOperation>();
  op->sceneName = name;
  pending_.push_back({false, op});
  return op;
}

void SceneManager::processPending() {
  // Requests made while these run wait for the next frame.
  std::vector<Pending> batch;
  batch.swap(pending_);
  for (Pending& p : batch) {
    if (p.load) {
      try {
        p.op->scene = &loadScene(p.op->sceneName);
      } catch (const std::exception& e) {
        p.op->error = e.what();
        spdlog::error("loading scene '{}' failed: {}", p.op->sceneName, e.what());
      }
    } else if (!unloadScene(p.op->sceneName)) {
      p.op->error = "no loaded scene named '" + p.op->sceneName + "'";
    }
    p.op->done = true;
  }
}

bool SceneManager::unloadScene(const std::string& name) {
  Scene* scene = sceneByName(name);
  return scene && unload(*scene);
}

bool SceneManager::unload(Scene& scene) {
  if (scene.unloading_) return false;
  // Callbacks below (OnDestroy, the composition's teardown) may load or unload scenes, so
  // the list is searched again afterwards instead of keeping an iterator across them.
  scene.unloading_ = true;
  // The scene stops being active before any callback runs: what they create goes to a
  // scene that stays.
  if (active_ == &scene) active_ = firstStayingScene();
  if (onSceneUnloading) onSceneUnloading(scene);
  destroySceneObjects(scene);
  if (onSceneUnloaded) onSceneUnloaded(scene);
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
  if (it != scenes_.end()) {
    std::unique_ptr<Scene> gone = std::move(*it);
    scenes_.erase(it);
  }
  if (!active_) active_ = firstStayingScene();
  return true;
}

Scene* SceneManager::firstStayingScene() const {
  for (const auto& s : scenes_)
    if (!s->unloading_) return s.get();
  return nullptr;
}

void SceneManager::destroySceneObjects(Scene& scene) {
  for (;;) {
    // Last first. A root already being destroyed (its own callbacks led here) is left to the
    // call destroying it, which takes it off the list when done.
    auto it = std::find_if(scene.roots_.rbegin(), scene.roots_.rend(),
                           [](const GameObject* go) { return !go->isBeingDestroyed(); });
    if (it == scene.roots_.rend()) return;
    GameObject::DestroyImmediate(*it);
  }
}

Scene* SceneManager::sceneByName(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s->name_ == name && !s->unloading_) return s.get();
  return nullptr;
}

Scene* SceneManager::activeScene() const { return active_; }

bool SceneManager::setActiveScene(Scene& scene) {
  if (!scene.loaded_ || scene.persistent_ || scene.unloading_) return false;
  active_ = &scene;
  return true;
}

void SceneManager::moveToScene(GameObject& root, Scene& target) {
  if (target.unloading_) {
    spdlog::error("cannot move '{}' into scene '{}': the scene is unloading", root.path(),
                  target.name_);
    return;
  }
  if (root.transform().parent()) root.transform().setParent(nullptr);
  if (root.scene() == &target) return;
  const bool wasLive = root.isLive();
  if (root.scene()) root.scene()->removeRoot(root);
  root.setSceneRecursive(&target);
  target.addRoot(root);
  root.onHierarchyActiveChanged(wasLive);
}

void SceneManager::destroyAll() {
  pending_.clear();
  // Last loaded first. Scenes already unloading (reached from one of their callbacks) are
  // finished by their own unload when the callback returns; waiting for them here would
  // never end.
  for (;;) {
    auto it = std::find_if(scenes_.rbegin(), scenes_.rend(), [](const auto& s) { return !s->unloading_; });
    if (it == scenes_.rend()) break;
    unload(**it);
  }
  destroySceneObjects(*persistent_);
  destroySceneObjects(*staging_);
}

}  // namespace engine
