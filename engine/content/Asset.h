#pragma once
// Base of every asset type (configuration records, prefabs, later meshes and clips).
// Assets are Objects, so a cache that must notice an unloaded asset can keep a
// Handle<T> to it instead of keeping it alive.
#include <filesystem>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
 public:
  const std::string& name() const { return name_; }
  // The file it was read from; empty for an asset made in code.
  const std::filesystem::path& sourceFile() const { return sourceFile_; }
  // Called once after the asset's fields have been read.
  virtual void OnLoaded() {}

 private:
  friend class Resources;
  std::string name_;
  std::filesystem::path sourceFile_;
};

}  // namespace engine
