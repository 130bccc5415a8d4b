#include "engine/loop/Engine.h"

namespace engine {

Engine::Engine(const EngineOptions& options)
    : runtime_(std::make_unique<Runtime>(options.seed)),
      loop_(std::make_unique<FrameLoop>(*runtime_)) {}

Engine::~Engine() {
  // Scenes go first so that components' OnDestroy still sees every facility alive.
  runtime_->scenes().destroyAll();
}

}  // namespace engine
