#pragma once
// The cache behind AppConfig::Instance and AudioConfig::Instance: a handle that notices a
// destroyed asset, a shared owner that keeps the asset alive while cached, and a check that
// the running engine's resources still hold it (an asset they have dropped, or another
// engine's, is read again). A failed load is logged once and answered with defaults until
// the engine's content root changes.
#include <memory>
#include <mutex>
#include <string>

#include <spdlog/spdlog.h>

#include "Managers/Config/KitContentTypes.h"
#include "Managers/Core/ManagersBehaviour.h"
#include "engine/content/Resources.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace Velunor {

template <class T>
class ConfigCache {
 public:
  std::shared_ptr<T> get(const std::string& name) {
    // SDK callback threads read the configuration too (ad unit lookups).
    std::lock_guard lock(mutex_);
    // Engine objects and the resource cache are the main thread's; elsewhere, what is held.
    if (engine::IsForeignThread()) {
      if (owner_) return owner_;
      if (fallback_) return fallback_;
      spdlog::error("the configuration asset '{}' was first asked for off the main thread", name);
      return nullptr;
    }
    engine::EngineContext* engine = ManagersBehaviour::Engine();
    engine::Resources* resources =
        engine && engine->hasResources() ? &engine->resources() : nullptr;
    if (!resources) {
      // No engine to read content with: what was read before, or the defaults.
      if (owner_) return owner_;
      if (!fallback_) {
        spdlog::error("the configuration asset '{}' was asked for with no engine running", name);
        fallback_ = std::make_shared<T>();
      }
      return fallback_;
    }
    if (owner_ && handle_ && resources->IsCached(typeid(T), name)) return owner_;
    const std::string root = resources->Root().string();
    if (fallback_ && failedRoot_ == root) return fallback_;
    RegisterKitContentTypes();
    try {
      owner_ = resources->Load<T>(name);
      handle_ = owner_.get();
      fallback_.reset();
      return owner_;
    } catch (const std::exception& e) {
      spdlog::error("cannot load the configuration asset '{}', using its defaults: {}", name,
                    e.what());
      owner_.reset();
      handle_.reset();
      fallback_ = std::make_shared<T>();
      failedRoot_ = root;
      return fallback_;
    }
  }

  void reset() {
    std::lock_guard lock(mutex_);
    handle_.reset();
    owner_.reset();
    fallback_.reset();
    failedRoot_.clear();
  }

 private:
  std::mutex mutex_;
  engine::Handle<T> handle_;
  std::shared_ptr<T> owner_;
  std::shared_ptr<T> fallback_;
  std::string failedRoot_;
};

}  // namespace Velunor
