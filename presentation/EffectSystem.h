#pragma once
// The success effect at the destination and the explosion where the train hits an
// obstacle. At most one success effect copy lives at a time: a new one replaces the old.
// The explosion objects belong to the game scene and are only moved, activated (with a
// camera shake) and deactivated again by Clear(), which also removes the success effect.
#include <memory>
#include <vector>

#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/di/Container.h"
#include "engine/di/ObjectBinding.h"
#include "presentation/IGameCamera.h"

namespace Game {

class EffectSystem {
 public:
  // `_successEffectTemplate` comes bound as engine::Prefab with id "SuccessEffectTemplate",
  // `_effectObjects` as the TransformList "EffectObjects", the camera as IGameCamera.
  void Inject(engine::di::Container& container);

  // Replaces the live success effect with a new copy at `position`, keeping the template's
  // own rotation.
  void PlaySuccessEffect(const engine::Vec3& position);
  // Moves every effect object to `position`, activates it and restarts the camera shake.
  void PlayExplosionEffect(const engine::Vec3& position);
  // Destroys the live success effect, if any, and deactivates every effect object.
  void Clear();

 private:
  // Not owning: the container that bound the template keeps it alive for longer than the
  // scene context this system lives in.
  std::shared_ptr<engine::Prefab> _successEffectTemplate;
  std::vector<engine::Handle<engine::Transform>> _effectObjects;
  IGameCamera* _gameCamera = nullptr;
  engine::Handle<engine::GameObject> _successEffect;
};

}  // namespace Game
