/*
 * Teaches the content registry to build the engine's own types from JSON. The entry point at the
 * end registers prefabs, then two components whose fields need hand-written readers, then calls
 * each facility's own registration. Every field reader follows one path: parse the JSON into plain
 * names or object references, check names against the registry they must appear in, and only then
 * hand the result to the component's setter. A bad entry therefore fails while content is being
 * read, before the setter has run.
 */
#include "engine/assembly/ContentTypes.h"

#include "engine/anim/AnimContentTypes.h"
#include "engine/audio/AudioContentTypes.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/di/ContractRegistry.h"
#include "engine/di/Installer.h"
#include "engine/di/ObjectBinding.h"
#include "engine/di/SceneContext.h"
#include "engine/physics/PhysicsContentTypes.h"
#include "engine/render/RenderContentTypes.h"
#include "engine/spline/SplineContentTypes.h"
#include "engine/tween/TweenContentTypes.h"
#include "engine/ui/UiContentTypes.h"

namespace engine {
namespace {

using content::Json;
using content::ReadContext;

// ReadValue fills the list through its second argument; this wrapper lets the field readers below
// take the names as a value.
std::vector<std::string> ReadNames(const Json& value, ReadContext& ctx) {
  std::vector<std::string> names;
  content::ReadValue(value, names, ctx);
  return names;
}

// A component named by its object and its registered type name:
// {"object": "camera", "component": "GameCamera"}.
Component* ReadComponentRef(const Json& value, ReadContext& ctx) {
  // Exactly these two keys are accepted. The size test turns a surplus key into an error, so
  // {"object": "camera", "component": "GameCamera", "id": 1} is rejected even though both needed
  // keys are there.
  if (!value.is_object() || !value.contains("object") || !value.contains("component") || value.size() != 2)
    ctx.fail("expected {\"object\": <id>, \"component\": <type name>}, found " + ctx.show(value));
  GameObject& go = ctx.resolve(value["object"].is_string() ? value["object"].get<std::string>() : "");
  const std::string typeName = value["component"].is_string() ? value["component"].get<std::string>() : "";
  const content::ComponentType* type = content::Registry::instance().findComponent(typeName);
  if (!type) ctx.fail("unknown component type '" + typeName + "'");
  // Compares the component's exact runtime type, so one that merely derives from the named type
  // does not match. When the object holds several of that type, the first in its component order
  // is taken.
  for (const auto& c : go.components())
    if (std::type_index(typeid(*c)) == type->type) return c.get();
  // Control must not come back from fail: there is no return after it, and the null check on type
  // above relies on the same thing.
  ctx.fail("object '" + go.path() + "' has no " + typeName + " component");
}

void RegisterSceneContext() {
  content::Fields<di::SceneContext> f;
  f.custom("installers", false, [](di::SceneContext& c, const Json& v, ReadContext& ctx) {
    std::vector<std::string> names = ReadNames(v, ctx);
    // All names are checked before any is stored, so the setter sees either the whole list or
    // nothing.
    for (size_t i = 0; i < names.size(); ++i)
      if (!di::InstallerRegistry::Contains(names[i])) {
        // Opened only around the failure, with the entry's position: for two names of which the
        // second is unknown, the scope carries index 1.
        content::FieldScope s(ctx, i);
        ctx.fail("no installer named '" + names[i] + "'");
      }
    c.setInstallerNames(std::move(names));
  });
  f.custom("monoInstallers", false, [](di::SceneContext& c, const Json& v, ReadContext& ctx) {
    std::vector<Handle<di::MonoInstaller>> refs;
    content::ReadValue(v, refs, ctx);
    // The setter takes raw pointers, so the handles are unwrapped one by one, in the order the
    // content lists them.
    std::vector<di::MonoInstaller*> installers;
    for (auto& r : refs) installers.push_back(r.get());
    c.setMonoInstallers(installers);
  });
  // Moves the field list out of f, so every field must have been added before this call.
  content::Registry::instance().addComponentType(
      {"SceneContext", typeid(di::SceneContext), [] { return std::unique_ptr<Component>(new di::SceneContext()); },
       std::move(f.list())});
}

void RegisterObjectBinding() {
  content::Fields<di::ObjectBinding> f;
  f.custom("target", false, [](di::ObjectBinding& b, const Json& v, ReadContext& ctx) {
    b.setTarget(ReadComponentRef(v, ctx));
  });
  // Contracts are kept as names, but each must already be known to the contract registry when the
  // content is read. Register contracts before loading content that uses them.
  f.custom("contracts", false, [](di::ObjectBinding& b, const Json& v, ReadContext& ctx) {
    std::vector<std::string> names = ReadNames(v, ctx);
    for (size_t i = 0; i < names.size(); ++i)
      if (!di::ContractRegistry::Find(names[i])) {
        content::FieldScope s(ctx, i);
        ctx.fail("no contract named '" + names[i] + "'");
      }
    b.setContracts(std::move(names));
  });
  f.custom("id", false, [](di::ObjectBinding& b, const Json& v, ReadContext& ctx) {
    std::string id;
    content::ReadValue(v, id, ctx);
    b.setId(std::move(id));
  });
  f.custom("gameObject", false, [](di::ObjectBinding& b, const Json& v, ReadContext& ctx) {
    Handle<GameObject> go;
    content::ReadValue(v, go, ctx);
    b.setGameObject(go.get());
  });
  f.custom("transforms", false, [](di::ObjectBinding& b, const Json& v, ReadContext& ctx) {
    std::vector<Handle<Transform>> refs;
    content::ReadValue(v, refs, ctx);
    std::vector<Transform*> transforms;
    for (auto& r : refs) transforms.push_back(r.get());
    b.setTransforms(transforms);
  });
  TypeNames::Register(typeid(di::ObjectBinding), "ObjectBinding");
  content::Registry::instance().addComponentType(
      {"ObjectBinding", typeid(di::ObjectBinding),
       [] { return std::unique_ptr<Component>(new di::ObjectBinding()); }, std::move(f.list())});
}

}  // namespace

// Has to run before content naming these types is read, since ReadComponentRef and its like look
// types up in the registry.
void RegisterEngineContentTypes() {
  RegisterPrefabAssetType();
  RegisterSceneContext();
  RegisterObjectBinding();
  RegisterRenderContentTypes();
  RegisterPhysicsContentTypes();
  tween::RegisterContentTypes();
  audio::RegisterContentTypes();
  anim::RegisterAnimContentTypes();
  ui::RegisterContentTypes();
  spline::RegisterSplineContentTypes();
}

}  // namespace engine
