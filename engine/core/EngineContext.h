#pragma once
// Where everything of one running engine is reached: the clocks, the random source, the
// scenes and each facility the assembler (engine/assembly/Engine) makes. A component reaches
// it through its game object (Component::context()); plain objects get it, or just the
// facility they need, handed in. Two engines in one process have two contexts and never see
// each other's state.
//
// The context only points; each facility is owned by the Engine, the core parts by the
// Runtime. The Runtime fills in its own parts and the Engine the facilities it makes, in
// the order it makes them, and clears each before destroying it, so a facility torn down
// early reads as absent (has...() false) rather than dangling. Main thread only.
#include <cassert>

namespace engine {

class Runtime;
class Time;
class Random;
class SceneManager;
class Preferences;
class FrameLoop;
class Resources;
namespace rx {
class FrameStreams;
}
namespace task {
class Scheduler;
}
namespace render {
class RenderSystem;
}
namespace di {
class SceneContextRunner;
}
namespace input {
class Input;
}
namespace ui {
class UiSystem;
}
namespace tween {
class TweenManager;
}
namespace audio {
class AudioSystem;
}
namespace physics {
class PhysicsSystem;
}

class EngineContext {
 public:
  EngineContext() = default;
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  Runtime& runtime() const { return get(runtime_); }
  Time& time() const { return get(time_); }
  Random& random() const { return get(random_); }
  SceneManager& scenes() const { return get(scenes_); }
  // The store the program installed (a bare engine, a tool or a test may have none).
  Preferences& preferences() const { return get(preferences_); }
  FrameLoop& loop() const { return get(loop_); }
  rx::FrameStreams& frameStreams() const { return get(frameStreams_); }
  task::Scheduler& scheduler() const { return get(scheduler_); }
  render::RenderSystem& render() const { return get(render_); }
  di::SceneContextRunner& sceneContexts() const { return get(sceneContexts_); }
  input::Input& input() const { return get(input_); }
  ui::UiSystem& ui() const { return get(ui_); }
  tween::TweenManager& tweens() const { return get(tweens_); }
  audio::AudioSystem& audio() const { return get(audio_); }
  physics::PhysicsSystem& physics() const { return get(physics_); }
  Resources& resources() const { return get(resources_); }

  // For code that also runs on an engine assembled without every facility (a bare Runtime
  // in a test), or while the engine tears down.
  bool hasPreferences() const { return preferences_ != nullptr; }
  bool hasFrameStreams() const { return frameStreams_ != nullptr; }
  bool hasScheduler() const { return scheduler_ != nullptr; }
  bool hasRender() const { return render_ != nullptr; }
  bool hasSceneContexts() const { return sceneContexts_ != nullptr; }
  bool hasInput() const { return input_ != nullptr; }
  bool hasUi() const { return ui_ != nullptr; }
  bool hasTweens() const { return tweens_ != nullptr; }
  bool hasAudio() const { return audio_ != nullptr; }
  bool hasPhysics() const { return physics_ != nullptr; }
  bool hasResources() const { return resources_ != nullptr; }

  // Filled by the Runtime (core parts), the Engine (facilities) and the program (its
  // preferences); nobody else.
  void setCore(Runtime* runtime, Time* time, Random* random, SceneManager* scenes) {
    runtime_ = runtime;
    time_ = time;
    random_ = random;
    scenes_ = scenes;
  }
  void setPreferences(Preferences* preferences) { preferences_ = preferences; }
  void setLoop(FrameLoop* loop) { loop_ = loop; }
  void setFrameStreams(rx::FrameStreams* streams) { frameStreams_ = streams; }
  void setScheduler(task::Scheduler* scheduler) { scheduler_ = scheduler; }
  void setRender(render::RenderSystem* render) { render_ = render; }
  void setSceneContexts(di::SceneContextRunner* runner) { sceneContexts_ = runner; }
  void setInput(input::Input* input) { input_ = input; }
  void setUi(ui::UiSystem* ui) { ui_ = ui; }
  void setTweens(tween::TweenManager* tweens) { tweens_ = tweens; }
  void setAudio(audio::AudioSystem* audio) { audio_ = audio; }
  void setPhysics(physics::PhysicsSystem* physics) { physics_ = physics; }
  void setResources(Resources* resources) { resources_ = resources; }

 private:
  template <class T>
  static T& get(T* facility) {
    assert(facility && "this engine has no such facility (or it has been torn down)");
    return *facility;
  }

  Runtime* runtime_ = nullptr;
  Time* time_ = nullptr;
  Random* random_ = nullptr;
  SceneManager* scenes_ = nullptr;
  Preferences* preferences_ = nullptr;
  FrameLoop* loop_ = nullptr;
  rx::FrameStreams* frameStreams_ = nullptr;
  task::Scheduler* scheduler_ = nullptr;
  render::RenderSystem* render_ = nullptr;
  di::SceneContextRunner* sceneContexts_ = nullptr;
  input::Input* input_ = nullptr;
  ui::UiSystem* ui_ = nullptr;
  tween::TweenManager* tweens_ = nullptr;
  audio::AudioSystem* audio_ = nullptr;
  physics::PhysicsSystem* physics_ = nullptr;
  Resources* resources_ = nullptr;
};

}  // namespace engine
