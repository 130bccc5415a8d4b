#include "engine/assembly/Engine.h"

#include <SDL2/SDL_video.h>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Resources.h"
#include "engine/di/SceneContextRunner.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Window.h"
#include "engine/rx/FrameStreams.h"
#include "engine/task/Scheduler.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// UI images are read from the engine's content root too.
render::VideoOptions VideoOf(const EngineOptions& options) {
  render::VideoOptions video = options.video;
  video.textureFolder = options.contentRoot / "textures";
  return video;
}

}  // namespace

Engine::Engine(const EngineOptions& options)
    : runtime_(std::make_unique<Runtime>(options.seed)),
      loop_(std::make_unique<FrameLoop>(*runtime_)),
      // First after the loop, so the window's events are pumped before any other Input hook.
      render_(std::make_unique<render::RenderSystem>(*loop_, *runtime_, VideoOf(options))),
      frameStreams_(std::make_unique<rx::FrameStreams>(*loop_)),
      scheduler_(std::make_unique<task::Scheduler>(*loop_)),
      sceneContexts_(std::make_unique<di::SceneContextRunner>(runtime_->scenes())),
      input_(std::make_unique<input::Input>(*loop_)),
      ui_(std::make_unique<ui::UiSystem>(*loop_)),
      tweens_(std::make_unique<tween::TweenManager>(*loop_)),
      audio_(std::make_unique<audio::AudioSystem>(*loop_, options.audioDevice)),
      physics_(std::make_unique<physics::PhysicsSystem>(*loop_, runtime_->scenes())),
      resources_(std::make_unique<Resources>(options.contentRoot)) {
  EngineContext& context = runtime_->context();
  context.setLoop(loop_.get());
  context.setRender(render_.get());
  context.setFrameStreams(frameStreams_.get());
  context.setScheduler(scheduler_.get());
  context.setSceneContexts(sceneContexts_.get());
  context.setInput(input_.get());
  context.setUi(ui_.get());
  context.setTweens(tweens_.get());
  context.setAudio(audio_.get());
  context.setPhysics(physics_.get());
  context.setResources(resources_.get());
  // The window pumps its events in the Input phase before the input polls, handing each
  // mouse and finger event over with the sizes it needs to turn them into pixels.
  if (platform::Window* window = render_->window()) {
    window->setEventListener([input = input_.get(), window](const SDL_Event& event) {
      int width = 0, height = 0;
      SDL_GetWindowSize(window->sdlWindow(), &width, &height);
      const glm::ivec2 drawable = window->drawableSize();
      input->setDisplaySize(Vec2(width, height), Vec2(drawable));
      input->handleEvent(event);
    });
  }
}

Engine::~Engine() {
  // Hidden objects tell a teardown from an ordinary destruction by this.
  runtime_->BeginTeardown();
  // Scenes go first so that components' OnDestroy still sees every facility alive (and the
  // scenes' compositions are disposed while their objects still exist).
  runtime_->scenes().destroyAll();
  // Each facility leaves the context as it goes, so what is torn down later sees it absent.
  EngineContext& context = runtime_->context();
  context.setSceneContexts(nullptr);
  sceneContexts_.reset();
  // Every collider has left the world with its scene; the world goes before the loop.
  context.setPhysics(nullptr);
  physics_.reset();
  // Then pending tasks (their frames may still dispose stream subscriptions), then streams.
  context.setScheduler(nullptr);
  scheduler_.reset();
  context.setFrameStreams(nullptr);
  frameStreams_.reset();
  // Tweens go after the tasks that may be waiting on them.
  context.setTweens(nullptr);
  tweens_.reset();
  context.setAudio(nullptr);
  audio_.reset();
  context.setUi(nullptr);
  ui_.reset();
  context.setInput(nullptr);
  input_.reset();
  // The assets nothing else holds any more go with the cache; meshes among them release
  // their GPU copies, so before the renderer.
  context.setResources(nullptr);
  resources_.reset();
  // Last of the facilities: objects destroyed above may still release GPU copies.
  context.setRender(nullptr);
  render_.reset();
}

}  // namespace engine
