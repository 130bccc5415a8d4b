#pragma once
// A prefab: an object tree described in <root>/prefabs/<Name>.json as {"object": {...}},
// copied into a scene on demand. The file is checked completely when the prefab loads (a
// trial copy is built and thrown away), so Instantiate cannot fail on bad content later.
#include <string>

#include "engine/content/Asset.h"
#include "engine/content/ReadContext.h"
#include "engine/core/Math.h"

namespace engine {

class EngineContext;
class GameObject;
class Scene;
class Transform;

class Prefab final : public Asset {
 public:
  // A new copy under `parent` with the prefab's local pose, or at the root of `scene` when
  // parent is null (one of the two is given: it names the engine). The copy wakes as one:
  // Awake runs once every object and field of it is in place.
  GameObject& Instantiate(Transform* parent, Scene* scene = nullptr) const;
  // A new copy in `engine` at the given pose, under `parent` or at the root of the active
  // scene.
  GameObject& Instantiate(EngineContext& engine, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr) const;
  // The same in two halves, for copies made ahead of the moment they appear (building a
  // copy allocates): Prepare builds a copy that does not wake (it waits in the engine's
  // staging scene); Place gives a prepared copy its pose and puts it under `parent` or at
  // the root of the active scene, where it wakes as a new copy would.
  GameObject& Prepare(EngineContext& engine) const;
  static void Place(GameObject& prepared, EngineContext& engine, const Vec3& position,
                    const Quat& rotation, Transform* parent = nullptr);

  const content::Json& object() const { return object_; }
  const std::string& file() const { return file_; }

 private:
  friend void RegisterPrefabAssetType();
  content::Json object_;
  std::string file_;
};

// Registers Prefab as an asset type (part of engine::RegisterEngineContentTypes).
void RegisterPrefabAssetType();

}  // namespace engine
