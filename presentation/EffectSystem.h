#pragma once
// The success effect at the destination and the explosion where the train hits an
// obstacle. At most one success effect copy lives at a time: a new one replaces the old.
// The explosion objects belong to the game scene and are only moved, activated (with a
// camera shake) and deactivated again by Clear(), which also removes the success effect.
//
// Beside those, the small moments of a play: a white flash over the screen at a crash, a
// puff of steam when the train sets off, and a pop with a rising "+1" where a passenger is
// picked up. Their looks are prefabs (DeparturePuff, PickUpBurst, PlusOne) loaded on first
// use; without them (content that has none) the moment simply shows nothing.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/di/Container.h"
#include "engine/di/ObjectBinding.h"
#include "presentation/IGameCamera.h"

namespace engine {
class Resources;
}

namespace Game {

class EffectSystem {
 public:
  // `_successEffectTemplate` comes bound as engine::Prefab with id "SuccessEffectTemplate",
  // `_effectObjects` as the TransformList "EffectObjects", the camera as IGameCamera; the
  // small moments' prefabs load from the bound engine context's resources.
  void Inject(engine::di::Container& container);

  // Replaces the live success effect with a new copy at `position`, keeping the template's
  // own rotation.
  void PlaySuccessEffect(const engine::Vec3& position);
  // Moves every effect object to `position`, activates it and restarts the camera shake.
  void PlayExplosionEffect(const engine::Vec3& position);
  // Destroys the live success effect, if any, and deactivates every effect object.
  void Clear();

  // Steam from the engine's chimney at `position`.
  void PlayDepartureEffect(const engine::Vec3& position);
  // The passenger on `passenger` swells and settles back, with a burst and a "+1" rising
  // above it.
  void PlayPickUpEffect(engine::Transform& passenger);
  // Loads the small moments' prefabs and makes copies ahead for `pickUps` pick-ups on the
  // way (they wait unawake until their moment), so that a pick-up during the play builds
  // and allocates nothing.
  void PrepareForPickUps(size_t pickUps);

  // The crash flash: peak opacity and how long it takes to clear, in seconds.
  static constexpr float kFlashPeak = 0.85f;
  static constexpr float kFlashDuration = 0.22f;

 private:
  // Not owning: the container that bound the template keeps it alive for longer than the
  // scene context this system lives in.
  std::shared_ptr<engine::Prefab> _successEffectTemplate;
  std::vector<engine::Handle<engine::Transform>> _effectObjects;
  IGameCamera* _gameCamera = nullptr;
  engine::Resources* _resources = nullptr;
  engine::EngineContext* _engine = nullptr;
  engine::Handle<engine::GameObject> _successEffect;

  // A small moment's prefab (null: not in content), its authored root rotation, and copies
  // made ahead, not yet awake.
  struct Template {
    std::shared_ptr<engine::Prefab> prefab;
    engine::Quat rotation{1, 0, 0, 0};
    std::vector<engine::Handle<engine::GameObject>> prepared;
  };

  // Short-lived copies of a prefab, destroyed after `seconds` and by Clear().
  void Spawn(const std::string& prefab, const engine::Vec3& position, float seconds);
  Template& TemplateOf(const std::string& name);
  void Flash();

  std::map<std::string, Template> _templates;
  std::vector<engine::Handle<engine::GameObject>> _spawned;
  engine::Handle<engine::GameObject> _flash;  // the full-screen flash image, if the scene has one
};

}  // namespace Game
