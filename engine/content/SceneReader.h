#pragma once
// Builds objects from content JSON. A scene file is
//
//   { "objects": [ <object>, ... ] }
//
// and an object is
//
//   { "name": "Station", "id": "start", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//     "components": [ { "type": "Station", <fields> }, ... ],
//     "children": [ <object>, ... ] }
//
// or a prefab copy: { "prefab": "People", <any of id, name, tag, layer, active, position,
// rotation, scale>, "components": [...extra], "children": [...extra],
// "overrides": [ { "type": "People", "path": "Child/Path" (optional: the copy's root),
// <fields> }, ... ] }. An override sets some fields of a component the prefab already has
// (the first of that type on that object); references in it are read in the copying file.
// Only "name" (or "prefab") is required. Ids are local to their file and are what reference
// fields name; "id/Child/Path" reaches into a subtree, including a prefab copy's.
//
// Objects are created first and fields read second, so references may point forward.
// Any fault throws ContentError, and the caller removes what was built.
#include <filesystem>
#include <string>

#include "engine/content/ReadContext.h"

namespace engine {
class Scene;
class SceneManager;
class GameObject;
class Transform;
class Prefab;
}  // namespace engine

namespace engine::content {

// Arrays and objects nested deeper than this are a content error (real content needs 15).
inline constexpr int kMaxNesting = 64;

class SceneReader {
 public:
  // The SceneManager builder: reads <content root>/scenes/<scene name>.json.
  static void BuildScene(Scene& scene);
  static void BuildSceneFromFile(Scene& scene, const std::filesystem::path& file);
  // Builds one object tree described by `object` (read from `file`) under `parent`, or at
  // the root of `scene` when parent is null (one of the two is given: it names the engine).
  static GameObject& BuildTree(const Json& object, const std::string& file, Transform* parent,
                               Scene* scene);
  // Parses a content file; a syntax error, or nesting deeper than kMaxNesting, is a
  // ContentError naming the file and position. `redact`: the message never quotes the text.
  static Json ParseFile(const std::filesystem::path& file, bool redact = false);
  // The same, shared: a text parsed before in this process (byte for byte) is not parsed
  // again.
  static std::shared_ptr<const Json> ParseFileShared(const std::filesystem::path& file,
                                                     bool redact = false);
  // Reads a whole scene file as a scene load would, every object, component, field and
  // reference, without waking anything or keeping it: a check of the file alone.
  // The objects are staged in `scenes` and gone again afterwards.
  static void CheckSceneFile(SceneManager& scenes, const std::filesystem::path& file);
};

}  // namespace engine::content
