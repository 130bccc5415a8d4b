/*
 * Shows the one-shot effects of a play and removes them again. Inject() has to run before anything
 * else, because it fills the engine, resource and camera pointers the other methods use. The
 * success effect is one replaceable copy and the explosion reuses scene objects, while departure
 * and pick-up go through Spawn(), which gets a prefab from a cache by name and records the live
 * copy in `_spawned`. Scene objects are kept as handles and tested before use, since they may be
 * gone by then. Clear() ends what is showing but keeps the cache.
 */
#include "presentation/EffectSystem.h"

#include <spdlog/spdlog.h>

#include "engine/content/ReadContext.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/EngineContext.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIRect.h"
#include "util/SceneObjectExtensions.h"

namespace Game {

namespace {

// The rotation the template's root is authored with. The prefab checked its whole file when
// it loaded, so the value reads cleanly here.
engine::Quat TemplateRotation(const engine::Prefab& prefab) {
  const engine::content::Json& object = prefab.object();
  const auto it = object.find("rotation");
  // A root without an authored rotation is not an error: it gets the identity, written with w
  // first.
  if (it == object.end()) return engine::Quat(1, 0, 0, 0);
  engine::content::ReadContext ctx(prefab.file());
  engine::content::FieldScope scope(ctx, "rotation");
  engine::Quat rotation(1, 0, 0, 0);
  engine::content::ReadValue(*it, rotation, ctx);
  return rotation;
}

}  // namespace

void EffectSystem::Inject(engine::di::Container& container) {
  _engine = container.Resolve<engine::EngineContext>();
  engine::Prefab* prefab = container.Resolve<engine::Prefab>("SuccessEffectTemplate");
  // The aliasing constructor with an empty owner gives a pointer that tests as non-null yet has no
  // control block, so dropping it or its copies never deletes the prefab.
  _successEffectTemplate = std::shared_ptr<engine::Prefab>(std::shared_ptr<void>(), prefab);
  // Cleared first so that a second Inject() replaces the list; appending would move and shake for
  // the same objects twice.
  _effectObjects.clear();
  for (engine::Transform* t : *container.Resolve<engine::di::TransformList>("EffectObjects"))
    _effectObjects.emplace_back(t);
  _gameCamera = container.Resolve<IGameCamera>();
  _resources = &container.Resolve<engine::EngineContext>()->resources();
  // The flash is optional: with nothing bound, the handle stays null and Flash() returns without
  // drawing.
  engine::ui::UIRect* flash = container.TryResolve<engine::ui::UIRect>("CrashFlash");
  _flash = flash ? &flash->gameObject() : nullptr;
}

void EffectSystem::PlaySuccessEffect(const engine::Vec3& position) {
  // The old copy goes before the template is checked, so even a call that fails below leaves no
  // stale effect on screen.
  if (engine::GameObject* old = _successEffect.get()) engine::GameObject::Destroy(old);
  _successEffect = nullptr;
  if (!_successEffectTemplate) {
    spdlog::error("EffectSystem: no success effect template");
    return;
  }
  _successEffect = &_successEffectTemplate->Instantiate(*_engine, position,
                                                        TemplateRotation(*_successEffectTemplate));
}

// The shake is asked for inside the loop and the flash after it. With no live effect object there
// is therefore a flash but no shake, and with three objects there are three shake requests but one
// flash.
void EffectSystem::PlayExplosionEffect(const engine::Vec3& position) {
  for (const engine::Handle<engine::Transform>& handle : _effectObjects) {
    engine::Transform* t = handle.get();
    if (!t) continue;
    t->setPosition(position);
    SceneObjectExtensions::Show(t->gameObject());
    // A burst plays by itself when its object first wakes; after a retry it is shown again
    // and has to be told.
    if (auto* burst = t->gameObject().getComponent<engine::ParticleSystem>()) burst->Play();
    // Once per object, as authored; restarts within one frame show as one shake.
    if (_gameCamera) _gameCamera->PlayShakeEffect();
  }
  Flash();
}

void EffectSystem::Flash() {
  engine::GameObject* flash = _flash.get();
  if (!flash) return;
  auto* graphic = flash->getComponent<engine::ui::Graphic>();
  if (!graphic) return;
  // The peak is set before the image is shown, and it is also the tween's starting value. With
  // OutQuad most of the fade comes early: halfway, at 0.11 s, three quarters are done and the
  // alpha is about 0.85 * 0.25 = 0.21.
  graphic->color.a = kFlashPeak;
  SceneObjectExtensions::Show(*flash);
  // The completion holds a handle instead of the pointer, so an image destroyed before the fade
  // ends is skipped.
  engine::Handle<engine::GameObject> handle(flash);
  engine::tween::To(
      graphic->context().tweens(), [graphic] { return graphic->color.a; },
      [graphic](float a) { graphic->color.a = a; }, 0.0f, kFlashDuration)
      .SetTarget(graphic)
      .SetEase(engine::tween::Ease::OutQuad)
      .OnComplete([handle] {
        if (engine::GameObject* go = handle.get()) SceneObjectExtensions::Hide(*go);
      });
}

// Looks the name up in the cache and loads it on the first request. The returned reference stays
// valid while other names are added, because std::map does not move its elements.
EffectSystem::Template& EffectSystem::TemplateOf(const std::string& name) {
  auto it = _templates.find(name);
  if (it != _templates.end()) return it->second;
  Template entry;
  // A failed load leaves the prefab null, and that entry is cached as well. The warning is thus
  // logged once per name, the load is not retried, and callers have to test `prefab`.
  try {
    entry.prefab = _resources->Load<engine::Prefab>(name);
  } catch (const std::exception& e) {
    spdlog::warn("EffectSystem: no '{}' effect ({}); that moment shows nothing", name, e.what());
  }
  if (entry.prefab) entry.rotation = TemplateRotation(*entry.prefab);
  return _templates.emplace(name, std::move(entry)).first->second;
}

// Puts one copy of the named prefab at `position` with its authored rotation and has it destroyed
// after `seconds`. A name without a prefab does nothing.
void EffectSystem::Spawn(const std::string& name, const engine::Vec3& position, float seconds) {
  Template& effect = TemplateOf(name);
  if (!effect.prefab) return;
  // Copies whose time has run out leave dead handles behind; dropping them here keeps the list
  // from growing over a long play.
  std::erase_if(_spawned, [](const engine::Handle<engine::GameObject>& h) { return !h; });
  // A copy made ahead if one is left (the newest first), else a new one: either wakes here.
  engine::GameObject* copy = nullptr;
  // A prepared copy may have been destroyed while it waited, so dead handles are popped until a
  // live one turns up or the list is empty.
  while (!copy && !effect.prepared.empty()) {
    copy = effect.prepared.back().get();
    effect.prepared.pop_back();
  }
  if (!copy) copy = &effect.prefab->Prepare(*_engine);
  engine::Prefab::Place(*copy, *_engine, position, effect.rotation);
  engine::GameObject::Destroy(copy, seconds);
  // Recorded although its destruction is already scheduled, so that Clear() can remove it sooner.
  _spawned.emplace_back(copy);
}

// Tops the stock up to `pickUps` copies of each prefab; it does not add that many. With one live
// copy left and three pick-ups ahead, two are made.
void EffectSystem::PrepareForPickUps(size_t pickUps) {
  for (const char* name : {"PickUpBurst", "PlusOne"}) {
    Template& effect = TemplateOf(name);
    if (!effect.prefab) continue;
    // Dead handles must go before the count below, or they would pass for usable copies.
    std::erase_if(effect.prepared, [](const engine::Handle<engine::GameObject>& h) { return !h; });
    while (effect.prepared.size() < pickUps)
      effect.prepared.emplace_back(&effect.prefab->Prepare(*_engine));
  }
  // Each pick-up spawns two copies, and the one extra place is enough for a departure puff. For
  // five pick-ups and an empty list that is room for 11 handles, so recording them does not
  // reallocate.
  _spawned.reserve(_spawned.size() + 2 * pickUps + 1);
}

void EffectSystem::PlayDepartureEffect(const engine::Vec3& position) {
  Spawn("DeparturePuff", position, 2.0f);
}

void EffectSystem::PlayPickUpEffect(engine::Transform& passenger) {
  const engine::Vec3 at = passenger.position();
  Spawn("PickUpBurst", at + engine::Vec3(0, 2, 0), 1.2f);
  // The 0.9 s lifetime slightly outlasts the 0.85 s rise, which goes from 6 to 14 units above the
  // passenger's position at the call.
  Spawn("PlusOne", at + engine::Vec3(0, 6, 0), 0.9f);
  // The rising "+1": the prefab's root carries no motion of its own.
  if (!_spawned.empty() && _spawned.back()) {
    engine::Transform& plus = _spawned.back()->transform();
    engine::tween::DOMove(plus, at + engine::Vec3(0, 14, 0), 0.85f)
        .SetEase(engine::tween::Ease::OutCubic)
        .SetRecyclable(true);
  }
  // The pop: a quick swell and back, on top of whatever scale the passenger has.
  const engine::Vec3 scale = passenger.localScale();
  // The scale read above is both the base of the swell and the value to return to. A passenger at
  // scale 2 grows to 2.9 in 0.09 s and is back at 2 after another 0.18 s, 0.27 s in all.
  engine::Transform* t = &passenger;
  engine::tween::TweenManager& tweens = passenger.gameObject().context().tweens();
  // Recyclable, as the rise: a pick-up takes its tweens from the manager's pool.
  engine::tween::Sequence pop = engine::tween::Sequence::Create(tweens);
  pop.SetRecyclable(true);
  pop.Append(engine::tween::To(
                 tweens, [t] { return t->localScale(); },
                 [t](const engine::Vec3& v) { t->setLocalScale(v); }, scale * 1.45f, 0.09f)
                 .SetEase(engine::tween::Ease::OutQuad)
                 .SetTarget(&passenger.gameObject())
                 .SetRecyclable(true));
  // Appended, so it starts once the swell has ended. OutBack overshoots its goal, which makes the
  // passenger dip slightly below its own scale before it settles.
  pop.Append(engine::tween::To(
                 tweens, [t] { return t->localScale(); },
                 [t](const engine::Vec3& v) { t->setLocalScale(v); }, scale, 0.18f)
                 .SetEase(engine::tween::Ease::OutBack)
                 .SetTarget(&passenger.gameObject())
                 .SetRecyclable(true));
}

// Loaded prefabs and unused prepared copies stay in `_templates`, so the next PrepareForPickUps()
// only has to replace what was used.
void EffectSystem::Clear() {
  if (engine::GameObject* effect = _successEffect.get()) engine::GameObject::Destroy(effect);
  _successEffect = nullptr;
  for (const engine::Handle<engine::GameObject>& h : _spawned)
    if (engine::GameObject* go = h.get()) engine::GameObject::Destroy(go);
  _spawned.clear();
  if (engine::GameObject* flash = _flash.get()) SceneObjectExtensions::Hide(*flash);
  for (const engine::Handle<engine::Transform>& handle : _effectObjects)
    if (engine::Transform* t = handle.get()) SceneObjectExtensions::Hide(t->gameObject());
}

}  // namespace Game
