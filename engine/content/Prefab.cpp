#include "engine/content/Prefab.h"

#include <stdexcept>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

GameObject& Prefab::Instantiate(Transform* parent, Scene* scene) const {
  if (!parent && !scene)
    throw std::invalid_argument(file_ + ": Instantiate needs a parent or a scene to copy into");
  SceneManager& scenes =
      parent ? parent->gameObject().context().scenes() : scene->context().scenes();
  GameObject& root = content::SceneReader::BuildTree(object_, file_, nullptr, &scenes.stagingScene());
  if (parent) {
    root.transform().setParent(parent, false);
  } else {
    scenes.moveToScene(root, *scene);
  }
  return root;
}

GameObject& Prefab::Instantiate(EngineContext& engine, const Vec3& position, const Quat& rotation,
                                Transform* parent) const {
  GameObject& root = Prepare(engine);
  Place(root, engine, position, rotation, parent);
  return root;
}

GameObject& Prefab::Prepare(EngineContext& engine) const {
  return content::SceneReader::BuildTree(object_, file_, nullptr, &engine.scenes().stagingScene());
}

void Prefab::Place(GameObject& prepared, EngineContext& engine, const Vec3& position,
                   const Quat& rotation, Transform* parent) {
  SceneManager& scenes = engine.scenes();
  // Place before waking, so Awake and Start see the final pose.
  prepared.transform().setPositionAndRotation(position, rotation);
  if (parent) {
    prepared.transform().setParent(parent, true);
  } else {
    Scene* target = scenes.activeScene();
    scenes.moveToScene(prepared, target ? *target : scenes.persistentScene());
  }
}

void RegisterPrefabAssetType() {
  content::AssetType prefab{"Prefab", typeid(Prefab), "prefabs",
                            [] { return std::shared_ptr<Asset>(new Prefab()); }, {}, nullptr};
  prefab.readWhole = [](Asset& asset, const content::Json& json, content::ReadContext& ctx) {
    auto& p = static_cast<Prefab&>(asset);
    for (auto it = json.begin(); it != json.end(); ++it)
      if (it.key() != "object") {
        content::FieldScope scope(ctx, it.key());
        ctx.fail("unknown field (a prefab file holds one \"object\")");
      }
    auto obj = json.find("object");
    if (obj == json.end() || !obj->is_object()) {
      content::FieldScope scope(ctx, "object");
      ctx.fail("missing the prefab's object");
    }
    p.object_ = *obj;
    p.file_ = ctx.file();
    // Trial build: every fault of the file shows now, with its place, not at first use. It
    // is made in an engine of its own, so the loading engine never holds a trace of it, but
    // with the loader's resources, so the assets it names are the ones a real copy will get.
    if (IsMainThread()) {
      Runtime trialEngine;
      if (ctx.hasResources()) trialEngine.context().setResources(&ctx.resources());
      Scene& staging = trialEngine.scenes().stagingScene();
      GameObject& trial = content::SceneReader::BuildTree(p.object_, p.file_, nullptr, &staging);
      GameObject::DestroyImmediate(&trial);
    }
  };
  content::Registry::instance().addAsset(std::move(prefab));
}

}  // namespace engine
