#include "presentation/EffectSystem.h"

#include <spdlog/spdlog.h>

#include "engine/content/ReadContext.h"
#include "engine/content/Registry.h"
#include "util/SceneObjectExtensions.h"

namespace Game {

namespace {

// The rotation the template's root is authored with. The prefab checked its whole file when
// it loaded, so the value reads cleanly here.
engine::Quat TemplateRotation(const engine::Prefab& prefab) {
  const engine::content::Json& object = prefab.object();
  const auto it = object.find("rotation");
  if (it == object.end()) return engine::Quat(1, 0, 0, 0);
  engine::content::ReadContext ctx(prefab.file());
  engine::content::FieldScope scope(ctx, "rotation");
  engine::Quat rotation(1, 0, 0, 0);
  engine::content::ReadValue(*it, rotation, ctx);
  return rotation;
}

}  // namespace

void EffectSystem::Inject(engine::di::Container& container) {
  engine::Prefab* prefab = container.Resolve<engine::Prefab>("SuccessEffectTemplate");
  _successEffectTemplate = std::shared_ptr<engine::Prefab>(std::shared_ptr<void>(), prefab);
  _effectObjects.clear();
  for (engine::Transform* t : *container.Resolve<engine::di::TransformList>("EffectObjects"))
    _effectObjects.emplace_back(t);
  _gameCamera = container.Resolve<IGameCamera>();
}

void EffectSystem::PlaySuccessEffect(const engine::Vec3& position) {
  if (engine::GameObject* old = _successEffect.get()) engine::GameObject::Destroy(old);
  _successEffect = nullptr;
  if (!_successEffectTemplate) {
    spdlog::error("EffectSystem: no success effect template");
    return;
  }
  _successEffect =
      &_successEffectTemplate->Instantiate(position, TemplateRotation(*_successEffectTemplate));
}

void EffectSystem::PlayExplosionEffect(const engine::Vec3& position) {
  for (const engine::Handle<engine::Transform>& handle : _effectObjects) {
    engine::Transform* t = handle.get();
    if (!t) continue;
    t->setPosition(position);
    SceneObjectExtensions::Show(t->gameObject());
    // Once per object, as authored; restarts within one frame show as one shake.
    if (_gameCamera) _gameCamera->PlayShakeEffect();
  }
}

void EffectSystem::Clear() {
  if (engine::GameObject* effect = _successEffect.get()) engine::GameObject::Destroy(effect);
  _successEffect = nullptr;
  for (const engine::Handle<engine::Transform>& handle : _effectObjects)
    if (engine::Transform* t = handle.get()) SceneObjectExtensions::Hide(t->gameObject());
}

}  // namespace Game
