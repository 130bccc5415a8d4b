#include "engine/content/SceneReader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine::content {
namespace {

// One file's worth of building: objects first, then every component's fields.
class Builder {
 public:
  Builder(std::string file, Resources* resources) : ctx_(std::move(file), resources) {}

  // `place` says where the entry is in the file ("objects[2]", "Scenery/children[4]"), for
  // messages about an entry that has no usable name.
  GameObject& build(const Json& j, Transform* parent, Scene* scene, const std::string& parentPath,
                    const std::string& place) {
    if (!j.is_object()) fail(place, "", "expected an object description, found " + ctx_.show(j));
    if (j.contains("prefab")) return buildPrefabCopy(j, parent, scene, parentPath);

    static const char* kKeys[] = {"name",     "id",    "tag",        "layer",   "active",
                                  "position", "rotation", "scale", "components", "children"};
    const std::string name = readName(j, place);
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    checkKeys(j, kKeys, path);
    GameObject& go = parent ? GameObject::Create(name, *parent) : GameObject::Create(name, scene);
    describe(go, j, scene, path);
    return go;
  }

  // What an object entry and a prefab copy entry share: common settings, components, children.
  void describe(GameObject& go, const Json& j, Scene* scene, const std::string& path) {
    applyCommon(go, j, path);
    addComponents(go, j, path);
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) fail(path, "children", "expected an array of objects");
      for (size_t i = 0; i < it->size(); ++i)
        build((*it)[i], &go.transform(), scene, path,
              path + "/children[" + std::to_string(i) + "]");
    }
  }

  void readFields() {
    for (Pending& p : pending_) {
      ctx_.objectPath = p.path;
      FieldScope scope(ctx_, p.type->name);
      if (p.partial)
        ReadFields(p.component, p.type->fields, *p.json, ctx_, {"type", "path"}, true);
      else
        ReadFields(p.component, p.type->fields, *p.json, ctx_, {"type"});
    }
    for (Pending& p : pending_) p.component->OnValidate();
  }

 private:
  struct Pending {
    Component* component;
    const ComponentType* type;
    const Json* json;
    std::string path;
    bool partial = false;  // an override: only the fields given
  };

  [[noreturn]] void fail(const std::string& path, const std::string& field, const std::string& what) {
    ctx_.objectPath = path;
    if (field.empty()) ctx_.fail(what);
    FieldScope scope(ctx_, field);
    ctx_.fail(what);
  }

  template <size_t N>
  void checkKeys(const Json& j, const char* (&keys)[N], const std::string& path) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) fail(path, it.key(), "unknown field");
    }
  }

  std::string readName(const Json& j, const std::string& place) {
    auto it = j.find("name");
    if (it == j.end()) fail(place, "name", "missing required field");
    if (!it->is_string()) fail(place, "name", "expected a string, found " + ctx_.show(*it));
    return it->get<std::string>();
  }

  void applyCommon(GameObject& go, const Json& j, const std::string& path) {
    ctx_.objectPath = path;
    if (auto it = j.find("id"); it != j.end()) {
      if (!it->is_string() || it->get<std::string>().empty()) fail(path, "id", "expected a non-empty string");
      const std::string id = it->get<std::string>();
      if (id.find('/') != std::string::npos) fail(path, "id", "an id cannot contain '/'");
      if (!ctx_.ids.emplace(id, &go).second) fail(path, "id", "id '" + id + "' is used twice in this file");
    }
    if (auto it = j.find("tag"); it != j.end()) {
      if (!it->is_string()) fail(path, "tag", "expected a string");
      const std::string tag = it->get<std::string>();
      if (!Registry::instance().isKnownTag(tag)) fail(path, "tag", "unknown tag '" + tag + "'");
      go.setTag(tag);
    }
    if (auto it = j.find("layer"); it != j.end()) {
      // Compared as 64-bit values: a narrowing read would turn 2^32 into layer 0.
      const bool valid =
          it->is_number_unsigned()
              ? it->get<unsigned long long>() <= 31
              : it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 31;
      if (!valid) fail(path, "layer", "expected a layer number from 0 to 31");
      go.setLayer(static_cast<int>(it->get<long long>()));
    }
    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean()) fail(path, "active", "expected true or false");
      go.setActive(it->get<bool>());
    }
    Transform& t = go.transform();
    if (auto it = j.find("position"); it != j.end()) {
      FieldScope s(ctx_, "position");
      Vec3 v;
      ReadValue(*it, v, ctx_);
      CheckExtent(v, "a position", ctx_);
      t.setLocalPosition(v);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
      FieldScope s(ctx_, "rotation");
      Quat q;
      ReadValue(*it, q, ctx_);
      t.setLocalRotation(q);
    }
    if (auto it = j.find("scale"); it != j.end()) {
      FieldScope s(ctx_, "scale");
      Vec3 v;
      ReadValue(*it, v, ctx_);
      CheckExtent(v, "a scale", ctx_);
      t.setLocalScale(v);
    }
  }

  void addComponents(GameObject& go, const Json& j, const std::string& path) {
    auto it = j.find("components");
    if (it == j.end()) return;
    if (!it->is_array()) fail(path, "components", "expected an array");
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& c = (*it)[i];
      if (!c.is_object()) fail(path, "components[" + std::to_string(i) + "]", "expected an object");
      auto type = c.find("type");
      if (type == c.end() || !type->is_string())
        fail(path, "components[" + std::to_string(i) + "].type", "missing the component type");
      const std::string typeName = type->get<std::string>();
      const ComponentType* ct = Registry::instance().findComponent(typeName);
      if (!ct) fail(path, "components[" + std::to_string(i) + "].type",
                    "unknown component type '" + typeName + "'");
      Component& added = go.addComponent(ct->make());
      pending_.push_back({&added, ct, &c, path});
    }
  }

  GameObject& buildPrefabCopy(const Json& j, Transform* parent, Scene* scene, const std::string& parentPath) {
    static const char* kKeys[] = {"prefab",   "name",  "id",         "tag",      "layer",
                                  "active",   "position", "rotation", "scale",
                                  "components", "children", "overrides"};
    const Json& ref = j["prefab"];
    const std::string where = parentPath.empty() ? "<prefab copy>" : parentPath + "/<prefab copy>";
    if (!ref.is_string()) fail(where, "prefab", "expected a prefab name");
    std::shared_ptr<Prefab> prefab;
    try {
      prefab = ctx_.resources().Load<Prefab>(ref.get<std::string>());
    } catch (const ContentError& e) {
      fail(where, "prefab", std::string("cannot load prefab: ") + e.what());
    }
    // The prefab's own file is read by its own builder: its ids stay its own.
    GameObject& go = SceneReader::BuildTree(prefab->object(), prefab->file(), parent, scene);
    if (auto it = j.find("name"); it != j.end()) {
      if (!it->is_string()) fail(where, "name", "expected a string");
      go.setName(it->get<std::string>());
    }
    const std::string path = parentPath.empty() ? go.name() : parentPath + "/" + go.name();
    checkKeys(j, kKeys, path);
    describe(go, j, scene, path);
    addOverrides(go, j, path);
    return go;
  }

  void addOverrides(GameObject& copy, const Json& j, const std::string& path) {
    auto it = j.find("overrides");
    if (it == j.end()) return;
    if (!it->is_array()) fail(path, "overrides", "expected an array");
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& o = (*it)[i];
      const std::string field = "overrides[" + std::to_string(i) + "]";
      if (!o.is_object()) fail(path, field, "expected an object");
      auto type = o.find("type");
      if (type == o.end() || !type->is_string()) fail(path, field + ".type", "missing the component type");
      const ComponentType* ct = Registry::instance().findComponent(type->get<std::string>());
      if (!ct) fail(path, field + ".type", "unknown component type '" + type->get<std::string>() + "'");
      GameObject* target = &copy;
      if (auto p = o.find("path"); p != o.end()) {
        if (!p->is_string()) fail(path, field + ".path", "expected a child path");
        Transform* t = p->get<std::string>().empty() ? &copy.transform()
                                                      : copy.transform().find(p->get<std::string>());
        if (!t) fail(path, field + ".path", "the prefab has no child '" + p->get<std::string>() + "'");
        target = &t->gameObject();
      }
      Component* component = nullptr;
      for (Component* c : target->getComponents<Component>())
        if (std::type_index(typeid(*c)) == ct->type) {
          component = c;
          break;
        }
      if (!component)
        fail(path, field + ".type", "'" + target->name() + "' has no " + ct->name + " to override");
      pending_.push_back({component, ct, &o, path + "/" + field, true});
    }
  }

  ReadContext ctx_;
  std::vector<Pending> pending_;
};

// The assets of the engine that `scene` belongs to; null for a bare runtime without them.
Resources* ResourcesOf(const Scene& scene) {
  const EngineContext& context = scene.context();
  return context.hasResources() ? &context.resources() : nullptr;
}

}  // namespace

namespace {

struct TextPlace {
  size_t line = 1, column = 1;
};

TextPlace PlaceOf(const std::string& text, size_t offset) {
  TextPlace p;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
  return p;
}

// What a first pass over the text finds before the parser sees it: where it first opens more
// than kMaxNesting arrays and objects, and where a number beyond double range stands (the
// parser rejects one without saying where). Strings and comments are skipped as the parser
// skips them; anything else malformed is left to it.
struct Prescan {
  size_t tooDeepAt = std::string::npos;
  size_t outOfRangeAt = std::string::npos;
};

// `numbers`: also look for the number beyond range. Only a failed parse needs that place,
// and converting every number of a file is as costly as the parse itself.
Prescan Scan(const std::string& text, bool numbers) {
  Prescan found;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) {
        found.tooDeepAt = i;
        return found;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i + 1;
      while (end < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
              text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-'))
        ++end;
      if (numbers && found.outOfRangeAt == std::string::npos &&
          !std::isfinite(std::strtod(text.substr(i, end - i).c_str(), nullptr)))
        found.outOfRangeAt = i;
      i = end - 1;
    }
  }
  return found;
}

}  // namespace

namespace {

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(file.string(), "", "", "cannot open the file");
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

Json ParseText(const std::filesystem::path& file, const std::string& text, bool redact) {
  // The tree is built, walked and copied recursively: a bound on its depth keeps a hostile
  // file from exhausting the stack.
  const Prescan scan = Scan(text, false);
  if (const size_t at = scan.tooDeepAt; at != std::string::npos) {
    const TextPlace p = PlaceOf(text, at);
    throw ContentError(file.string(), "", "",
                       fmt::format("arrays and objects nested deeper than {} levels (line {}, "
                                   "column {})",
                                   kMaxNesting, p.line, p.column));
  }
  try {
    return Json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const Json::out_of_range&) {
    // A number beyond double range ("1e999"): the parser gives its text, not its place.
    std::string where;
    if (const size_t at = Scan(text, true).outOfRangeAt; at != std::string::npos) {
      const TextPlace p = PlaceOf(text, at);
      where = fmt::format(" at line {}, column {}", p.line, p.column);
    }
    throw ContentError(file.string(), "", "", "a number beyond any range" + where);
  } catch (const Json::parse_error& e) {
    if (redact) {
      // The parser's own message quotes the text it last read, which may be a secret.
      const TextPlace p = PlaceOf(text, e.byte == 0 ? 0 : e.byte - 1);
      throw ContentError(file.string(), "", "",
                         fmt::format("not valid JSON at line {}, column {}", p.line, p.column));
    }
    std::string what = e.what();
    if (const size_t id = what.find("] ");
        what.rfind("[json.exception", 0) == 0 && id != std::string::npos)
      what = what.substr(id + 2);
    throw ContentError(file.string(), "", "", "not valid JSON: " + what);
  } catch (const Json::exception& e) {
    throw ContentError(
        file.string(), "", "",
        redact ? std::string("not valid JSON") : std::string("not valid JSON: ") + e.what());
  }
}

// Documents parsed before, by their text: a start reads the same files several times (the
// content check loads every stage in an engine of its own, then the game loads its own), and
// parsing is most of the cost of reading one. Keyed by the whole text, compared byte for
// byte, so a file that changed is parsed again whatever its name, size or time stamp; only
// what parsed is kept, so every fault is found and reported as on a first read.
class ParsedTexts {
 public:
  std::shared_ptr<const Json> Find(const std::string& text) {
    std::lock_guard lock(mutex_);
    const auto range = byHash_.equal_range(std::hash<std::string>{}(text));
    for (auto it = range.first; it != range.second; ++it)
      if (it->second.text == text) return it->second.json;
    return nullptr;
  }
  void Keep(std::string text, std::shared_ptr<const Json> json) {
    std::lock_guard lock(mutex_);
    // A process that reads ever new texts (a long test run) starts over rather than grow.
    if (bytes_ + text.size() > kMaxBytes) {
      byHash_.clear();
      bytes_ = 0;
    }
    bytes_ += text.size();
    const size_t hash = std::hash<std::string>{}(text);
    byHash_.emplace(hash, Entry{std::move(text), std::move(json)});
  }

 private:
  struct Entry {
    std::string text;
    std::shared_ptr<const Json> json;
  };
  static constexpr size_t kMaxBytes = 32u << 20;  // of text; the shipped content is ~1 MB
  std::mutex mutex_;
  std::unordered_multimap<size_t, Entry> byHash_;
  size_t bytes_ = 0;
};

ParsedTexts& Parsed() {
  static ParsedTexts* parsed = new ParsedTexts;  // never destroyed: loads may run at exit
  return *parsed;
}

}  // namespace

Json SceneReader::ParseFile(const std::filesystem::path& file, bool redact) {
  return *ParseFileShared(file, redact);
}

std::shared_ptr<const Json> SceneReader::ParseFileShared(const std::filesystem::path& file,
                                                         bool redact) {
  std::string text = ReadText(file);
  if (std::shared_ptr<const Json> known = Parsed().Find(text)) return known;
  auto json = std::make_shared<const Json>(ParseText(file, text, redact));
  Parsed().Keep(std::move(text), json);
  return json;
}

void SceneReader::BuildScene(Scene& scene) {
  const Resources* resources = ResourcesOf(scene);
  if (!resources)
    throw ContentError("", "", "", "scene '" + scene.name() + "': this engine reads no content");
  const std::filesystem::path file = resources->Root() / "scenes" / (scene.name() + ".json");
  if (!Resources::IsSafeName(scene.name()))
    throw ContentError("", "", "", "'" + scene.name() + "' is not a valid scene name");
  if (!std::filesystem::exists(file))
    throw ContentError(file.string(), "", "", "no scene named '" + scene.name() + "'");
  BuildSceneFromFile(scene, file);
}

namespace {

// The "objects" of a scene file, or a ContentError for a file that is not a scene.
const Json& SceneObjects(const Json& json, const std::filesystem::path& file) {
  ReadContext top(file.string());
  if (!json.is_object()) top.fail("expected a JSON object with \"objects\"");
  for (auto it = json.begin(); it != json.end(); ++it)
    if (it.key() != "objects") {
      FieldScope s(top, it.key());
      top.fail("unknown field");
    }
  auto objects = json.find("objects");
  if (objects == json.end() || !objects->is_array()) {
    FieldScope s(top, "objects");
    top.fail("expected an array of objects");
  }
  return *objects;
}

}  // namespace

void SceneReader::BuildSceneFromFile(Scene& scene, const std::filesystem::path& file) {
  const std::shared_ptr<const Json> parsed = ParseFileShared(file);
  const Json& json = *parsed;
  Builder builder(file.string(), ResourcesOf(scene));
  const Json& objects = SceneObjects(json, file);
  for (size_t i = 0; i < objects.size(); ++i)
    builder.build(objects[i], nullptr, &scene, "", "objects[" + std::to_string(i) + "]");
  builder.readFields();
}

void SceneReader::CheckSceneFile(SceneManager& scenes, const std::filesystem::path& file) {
  const std::shared_ptr<const Json> parsed = ParseFileShared(file);
  const Json& json = *parsed;
  const Json& objects = SceneObjects(json, file);
  // Staged objects never wake, and all of them go again, whatever the outcome.
  Scene& staging = scenes.stagingScene();
  const size_t before = staging.rootObjects().size();
  struct Clear {
    Scene& staging;
    size_t before;
    ~Clear() {
      while (staging.rootObjects().size() > before)
        GameObject::DestroyImmediate(staging.rootObjects().back());
    }
  } clear{staging, before};
  Builder builder(file.string(), ResourcesOf(staging));
  for (size_t i = 0; i < objects.size(); ++i)
    builder.build(objects[i], nullptr, &staging, "", "objects[" + std::to_string(i) + "]");
  builder.readFields();
}

GameObject& SceneReader::BuildTree(const Json& object, const std::string& file, Transform* parent,
                                   Scene* scene) {
  // Built in the staging scene and moved into place only when complete, so nothing half
  // made is ever live, and a failure leaves nothing behind.
  if (!parent && !scene)
    throw std::invalid_argument(file + ": BuildTree needs a parent or a scene to build into");
  SceneManager& scenes =
      parent ? parent->gameObject().context().scenes() : scene->context().scenes();
  Scene& staging = scenes.stagingScene();
  Builder builder(file, ResourcesOf(staging));
  const size_t before = staging.rootObjects().size();
  try {
    GameObject& root = builder.build(object, nullptr, &staging, "", "object");
    builder.readFields();
    if (parent) {
      root.transform().setParent(parent, false);
    } else if (scene && scene != &staging) {
      scenes.moveToScene(root, *scene);
    }
    return root;
  } catch (...) {
    while (staging.rootObjects().size() > before) GameObject::DestroyImmediate(staging.rootObjects().back());
    throw;
  }
}

}  // namespace engine::content
