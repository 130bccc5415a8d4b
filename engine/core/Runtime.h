#pragma once
// The running engine instance: clocks, scenes, the random source, the main thread, and the
// component lifecycle driver. A process may hold several (the program's one, or a test's
// two side by side); nothing in one reaches the other. It holds the engine's context
// (engine/core/EngineContext.h), through which its objects reach every facility. The frame
// loop (engine/loop) calls the run* steps in frame order.
//
// Threads: IsMainThread() and IsForeignThread() may be called from any thread at any time,
// also while a Runtime is made or torn down (SDK threads ask before they post work). They
// read the asking thread's own count and a process-lived atomic, never an instance, so no
// caller can see a Runtime half destroyed.
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class Component;
class GameObject;

class Runtime {
 public:
  explicit Runtime(uint64_t seed = 1);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // What this engine's objects reach every facility through.
  EngineContext& context() { return context_; }
  Time& time() { return time_; }
  SceneManager& scenes() { return *scenes_; }
  Random& random() { return random_; }
  std::thread::id mainThreadId() const { return mainThread_; }
  bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }
  // True once the engine has begun to tear down (its owner calls BeginTeardown first; the
  // destructor at the latest): components destroyed from then on go with the engine.
  bool isTearingDown() const { return tearingDown_; }
  void BeginTeardown() { tearingDown_ = true; }

  // Lifecycle steps, in the order the frame loop calls them.
  void runStarts();
  void runFixedUpdate();
  void runUpdate();
  void runLateUpdate();
  // Destroys what was marked for destruction and is due.
  void runEndOfFrame();

  // Application notifications, to every live component.
  void sendApplicationPause(bool paused);
  void sendApplicationQuit();

  size_t objectCount() const { return objects_.size(); }

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneManager;

  GameObject& adoptObject(std::unique_ptr<GameObject> object);
  void releaseObject(GameObject& object);
  void registerComponent(Component& c);
  void unregisterComponent(Component& c);
  void queueDestroy(GameObject* object, Component* component, double delay);
  template <class F>
  void forEachLiveComponent(F&& f);

  std::thread::id mainThread_;
  EngineContext context_;
  bool tearingDown_ = false;
  Time time_;
  Random random_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // creation order; nullptr where one was removed
  size_t removedComponents_ = 0;
  int iterating_ = 0;
  struct DestroyRequest {
    Handle<GameObject> object;
    Handle<Component> component;
    double dueTime;
  };
  std::vector<DestroyRequest> destroyQueue_;
};

// True on a thread a live Runtime was made on (its main thread). Any thread.
bool IsMainThread();
// True on a thread that runs no engine while some engine runs (an SDK callback's): such a
// thread leaves engine state alone. False everywhere when no engine runs. Any thread.
bool IsForeignThread();

}  // namespace engine
