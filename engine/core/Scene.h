#pragma once
// Scenes: named sets of root objects, loaded additively and unloaded by name.
//
// The scene manager does not know how scenes are stored: a builder (the content loader)
// fills a new, not yet loaded scene with objects. Only when the builder succeeds is the
// scene marked loaded and its objects woken, so a failed load leaves nothing behind.
// A persistent scene, never unloaded, holds the hidden objects that survive scene changes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class EngineContext;
class SceneManager;
class Transform;

class Scene final : public Object {
 public:
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }
  bool isPersistent() const { return persistent_; }
  // Root objects in load order; objects made later are appended.
  const std::vector<GameObject*>& rootObjects() const { return roots_; }
  // The first root object with this tag, or nullptr.
  GameObject* findRootWithTag(std::string_view tag) const;
  // The engine the scene belongs to.
  EngineContext& context() const;

 private:
  friend class SceneManager;
  friend class Transform;
  friend class GameObject;
  Scene(SceneManager& manager, std::string name, int buildIndex)
      : manager_(&manager), name_(std::move(name)), buildIndex_(buildIndex) {}
  void addRoot(GameObject& object);
  void removeRoot(GameObject& object);

  SceneManager* manager_;
  std::string name_;
  int buildIndex_ = -1;
  bool loaded_ = false;
  bool persistent_ = false;
  bool unloading_ = false;
  std::vector<GameObject*> roots_;
};

// Progress of an asynchronous scene load or unload. Done on the frame after the request;
// `error` is set when a load failed (the scene is then not loaded at all).
struct SceneOperation {
  bool done = false;
  std::string sceneName;
  std::string error;
  Handle<Scene> scene;
};

class SceneManager {
 public:
  // Fills `scene` with objects; throws (ContentError or any std::exception) on failure.
  using Builder = std::function<void(Scene& scene)>;

  explicit SceneManager(EngineContext& context);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  EngineContext& context() const { return context_; }

  void setBuilder(Builder builder) { builder_ = std::move(builder); }
  // The scene list: build index of each scene name (index in the list).
  void setSceneList(std::vector<std::string> names) { sceneList_ = std::move(names); }
  int buildIndexOf(std::string_view name) const;

  // Loads a scene additively, at once. Throws what the builder throws; nothing stays.
  Scene& loadScene(const std::string& name);
  // An empty loaded scene made in code (tests, tools).
  Scene& createScene(const std::string& name);
  // Queue a load or an unload; the frame loop carries them out at its scene step, so the
  // operation completes on a later frame than the request.
  std::shared_ptr<SceneOperation> loadSceneAsync(const std::string& name);
  std::shared_ptr<SceneOperation> unloadSceneAsync(const std::string& name);
  // Unloads at once: the scene's objects are destroyed (OnDisable, OnDestroy) now. From the
  // moment it starts unloading the scene is no longer active: objects made by the unload's
  // callbacks go to the scene that becomes active (or to none), never to the dying one.
  bool unloadScene(const std::string& name);
  // Runs the queued operations; called by the frame loop.
  void processPending();

  Scene* sceneByName(std::string_view name) const;
  // Loaded scenes in load order, not counting the persistent one.
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  Scene& sceneAt(int index) const { return *scenes_.at(static_cast<size_t>(index)); }
  Scene* activeScene() const;
  // Refused (false) for a scene that is not loaded, is unloading, or is the persistent one.
  bool setActiveScene(Scene& scene);
  Scene& persistentScene() { return *persistent_; }
  // A scene that is never loaded: objects built here get no lifecycle calls until they are
  // moved into a loaded scene, so a half-built prefab copy never wakes.
  Scene& stagingScene() { return *staging_; }
  // Moves a root object (and its subtree) to the root of another scene. Refused, with an
  // error logged, for a scene that is unloading.
  void moveToScene(GameObject& root, Scene& target);

  // Called once a scene is built and loaded, before its objects wake (the DI layer
  // injects the scene's objects here, so their Awake and OnEnable see their collaborators).
  // What it throws leaves the load; the hook unloads the scene itself first.
  std::function<void(Scene&)> onSceneBuilt;
  // Called after a scene has been loaded and its objects woken (the DI layer finishes the
  // scene's own composition here, before anyone else sees the scene).
  std::function<void(Scene&)> onSceneLoaded;
  // Called when a scene unloads: before its objects are destroyed, and after (the scene is
  // then empty and about to go). The DI layer disposes the scene's composition in the first
  // and releases it in the second, so neither side outlives what it uses.
  std::function<void(Scene&)> onSceneUnloading;
  std::function<void(Scene&)> onSceneUnloaded;
  // Called when a transform of one of this manager's scenes has been re-parented (the
  // object and everything below it moved), before anything on it wakes or sleeps for the
  // move. For facilities that derive something from the hierarchy: physics re-checks which
  // rigid body the colliders of that subtree belong to.
  std::function<void(Transform&)> onReparented;

  // Unloads every scene and destroys the persistent and staging objects. Reached from an
  // unload callback, it leaves the scenes already unloading to their own unload, which
  // goes on when the callback returns.
  void destroyAll();

 private:
  bool unload(Scene& scene);
  // The first loaded scene that is not unloading, or nullptr.
  Scene* firstStayingScene() const;
  void destroySceneObjects(Scene& scene);

  EngineContext& context_;
  Builder builder_;
  std::vector<std::string> sceneList_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> staging_;
  Scene* active_ = nullptr;
  struct Pending {
    bool load;
    std::shared_ptr<SceneOperation> op;
  };
  std::vector<Pending> pending_;
};

}  // namespace engine
