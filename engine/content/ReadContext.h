#pragma once
// Where a content reader is, for error messages, and what it can resolve references
// against: the ids of objects in the file being read, and the resources of the engine it
// reads for (asset references load there).
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/ContentError.h"

namespace engine {
class GameObject;
class Resources;
}

namespace engine::content {

using Json = nlohmann::json;

class ReadContext {
 public:
  explicit ReadContext(std::string file, Resources* resources = nullptr)
      : file_(std::move(file)), resources_(resources) {}

  const std::string& file() const { return file_; }
  // Where the file's asset references load; a file read without an engine fails at its
  // first reference.
  Resources& resources() const {
    if (!resources_) fail("an asset reference, but this file is read without an engine to load it");
    return *resources_;
  }
  bool hasResources() const { return resources_ != nullptr; }
  std::string objectPath;  // path of the object being read, empty for an asset

  // Field path as a stack: "_zoom", "_stageInfos[3]", "_index"...
  void pushField(std::string name) { fields_.push_back(std::move(name)); }
  void pushIndex(size_t index) { fields_.push_back(fmt::format("[{}]", index)); }
  void pop() { fields_.pop_back(); }
  std::string fieldPath() const;

  [[noreturn]] void fail(const std::string& what) const {
    throw ContentError(file_, objectPath, fieldPath(), what);
  }

  // Set for files that hold keys, tokens and ad unit ids: messages then name the file and
  // the field but never show a value.
  bool redact = false;
  // A value as an error message shows it: short (long values are cut), a number beyond
  // double range as such (the parser makes it infinite), and only its kind when redacting.
  std::string show(const Json& value) const;
  // The value for a place inside a sentence ("the number 1e39 is..."): a space and show(),
  // or nothing at all when redacting.
  std::string quoted(const Json& value) const { return redact ? std::string() : " " + show(value); }
  // A member name as an error message shows it: in a redacted file only a plain name, as
  // field names are; anything else might be a misplaced value.
  std::string showName(const std::string& name) const;

  // Objects by id, for references; filled before fields are read.
  std::unordered_map<std::string, GameObject*> ids;
  // Resolves "id" or "id/Child/Grandchild"; fails with a clear message when dangling.
  GameObject& resolve(const std::string& reference) const;

 private:
  std::string file_;
  Resources* resources_;
  std::vector<std::string> fields_;
};

// Pushes a field name for the duration of a scope.
class FieldScope {
 public:
  FieldScope(ReadContext& ctx, std::string name) : ctx_(ctx) { ctx_.pushField(std::move(name)); }
  FieldScope(ReadContext& ctx, size_t index) : ctx_(ctx) { ctx_.pushIndex(index); }
  ~FieldScope() { ctx_.pop(); }
  FieldScope(const FieldScope&) = delete;
  FieldScope& operator=(const FieldScope&) = delete;

 private:
  ReadContext& ctx_;
};

}  // namespace engine::content
