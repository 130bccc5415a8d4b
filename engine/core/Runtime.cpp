#include "engine/core/Runtime.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <limits>

#include <spdlog/spdlog.h>

#include "engine/core/Component.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {
// Destroy requests queued, and falling due in one frame, that need no allocation.
constexpr size_t kDestroyScratch = 32;
// How many Runtimes live on this thread: only the thread itself reads or writes it, so the
// main-thread check needs no lock and never touches an instance.
thread_local int t_runtimesHere = 0;
// How many live in the process; a plain static, readable from any thread while one is made
// or destroyed.
std::atomic<int> g_runtimes{0};
}  // namespace

Runtime::Runtime(uint64_t seed)
    : mainThread_(std::this_thread::get_id()), random_(seed), scenes_(new SceneManager(context_)) {
  context_.setCore(this, &time_, &random_, scenes_.get());
  // Delayed destroys (effects that end by themselves) are queued during play.
  destroyQueue_.reserve(kDestroyScratch);
  ++t_runtimesHere;
  ++g_runtimes;
}

Runtime::~Runtime() {
  tearingDown_ = true;
  scenes_->destroyAll();
  // Objects never attached to a scene (made while no scene existed).
  while (!objects_.empty()) GameObject::DestroyImmediate(objects_.back().get());
  // From here on this thread counts as the main one only for the engines it still runs.
  --t_runtimesHere;
  --g_runtimes;
}

bool IsMainThread() { return t_runtimesHere > 0; }

bool IsForeignThread() { return t_runtimesHere == 0 && g_runtimes.load() > 0; }

GameObject& Runtime::adoptObject(std::unique_ptr<GameObject> object) {
  object->runtime_ = this;
  object->storeIndex_ = objects_.size();
  objects_.push_back(std::move(object));
  return *objects_.back();
}

void Runtime::releaseObject(GameObject& object) {
  const size_t index = object.storeIndex_;
  assert(index < objects_.size() && objects_[index].get() == &object);
  std::unique_ptr<GameObject> gone = std::move(objects_[index]);
  if (index + 1 != objects_.size()) {
    objects_[index] = std::move(objects_.back());
    objects_[index]->storeIndex_ = index;
  }
  objects_.pop_back();
}

void Runtime::registerComponent(Component& c) {
  c.updateIndex_ = static_cast<uint32_t>(components_.size());
  components_.push_back(&c);
}

void Runtime::unregisterComponent(Component& c) {
  if (c.updateIndex_ < components_.size() && components_[c.updateIndex_] == &c) {
    components_[c.updateIndex_] = nullptr;
    ++removedComponents_;
  }
}

template <class F>
void Runtime::forEachLiveComponent(F&& f) {
  ++iterating_;
  // Components added during the pass are appended and visited in the same pass only if
  // they were added before the loop reaches the end; that matches "next frame at the
  // latest" for Start and is harmless for the update calls, which check liveness.
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c && c->enabled_ && !c->destroyed_ && c->awoken_ && c->gameObject_->isLive()) f(*c);
  }
  --iterating_;
  if (iterating_ == 0 && removedComponents_ > 64 && removedComponents_ * 2 > components_.size()) {
    size_t out = 0;
    for (Component* c : components_)
      if (c) {
        c->updateIndex_ = static_cast<uint32_t>(out);
        components_[out++] = c;
      }
    components_.resize(out);
    removedComponents_ = 0;
  }
}

void Runtime::runStarts() {
  forEachLiveComponent([](Component& c) {
    if (!c.started_) {
      c.started_ = true;
      GuardComponentCallback(c, "Start", [&] { c.Start(); });
    }
  });
}

void Runtime::runFixedUpdate() {
  forEachLiveComponent([](Component& c) {
    if (c.started_) GuardComponentCallback(c, "FixedUpdate", [&] { c.FixedUpdate(); });
  });
}

void Runtime::runUpdate() {
  forEachLiveComponent([](Component& c) {
    if (c.started_) GuardComponentCallback(c, "Update", [&] { c.Update(); });
  });
}

void Runtime::runLateUpdate() {
  forEachLiveComponent([](Component& c) {
    if (c.started_) GuardComponentCallback(c, "LateUpdate", [&] { c.LateUpdate(); });
  });
}

void Runtime::sendApplicationPause(bool paused) {
  forEachLiveComponent([paused](Component& c) {
    GuardComponentCallback(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
  });
}

void Runtime::sendApplicationQuit() {
  forEachLiveComponent([](Component& c) {
    GuardComponentCallback(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); });
  });
}

void Runtime::queueDestroy(GameObject* object, Component* component, double delay) {
  if (object) {
    if (object->destroyPending_) return;
    if (delay <= 0) object->destroyPending_ = true;
  }
  if (component) {
    if (component->destroyPending_) return;
    if (delay <= 0) component->destroyPending_ = true;
  }
  // Without a delay the request is due at this frame's end whatever the clock says: inside a
  // physics step the clock reads the step's time, which may be ahead of the frame's.
  const double due = delay <= 0 ? -std::numeric_limits<double>::infinity() : time_.time() + delay;
  destroyQueue_.push_back({object, component, due});
}

void Runtime::runEndOfFrame() {
  // Due requests move here while they run. Its storage is kept from frame to frame (a
  // delayed destroy falls due during play) and made on the first frame's end.
  static thread_local std::vector<DestroyRequest> scratch = [] {
    std::vector<DestroyRequest> v;
    v.reserve(kDestroyScratch);
    return v;
  }();
  if (destroyQueue_.empty()) return;
  const double now = time_.time();
  const auto isDue = [now](const DestroyRequest& r) { return r.dueTime <= now; };
  if (std::none_of(destroyQueue_.begin(), destroyQueue_.end(), isDue)) return;
  // The due requests move out in order, the others stay in order. The scratch is taken out
  // while they run, which stays safe if a destruction ever ends up here again.
  std::vector<DestroyRequest> due = std::move(scratch);
  due.clear();
  size_t kept = 0;
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    if (isDue(destroyQueue_[i])) {
      due.push_back(std::move(destroyQueue_[i]));
    } else {
      if (kept != i) destroyQueue_[kept] = std::move(destroyQueue_[i]);
      ++kept;
    }
  }
  destroyQueue_.erase(destroyQueue_.begin() + static_cast<std::ptrdiff_t>(kept),
                      destroyQueue_.end());
  for (DestroyRequest& r : due) {
    if (GameObject* go = r.object.get()) {
      GameObject::DestroyImmediate(go);
    } else if (Component* c = r.component.get()) {
      GameObject& owner = c->gameObject();
      if (c->onEnableCalled_) {
        c->onEnableCalled_ = false;
        GuardComponentCallback(*c, "OnDisable", [&] { c->OnDisable(); });
      }
      if (c->awoken_ && !c->destroyed_)
        GuardComponentCallback(*c, "OnDestroy", [&] { c->OnDestroy(); });
      owner.endComponent(*c);
      unregisterComponent(*c);
      auto& list = owner.components_;
      list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                 list.end());
    }
  }
  due.clear();
  if (due.capacity() > scratch.capacity()) scratch = std::move(due);
}

}  // namespace engine
