#pragma once
// Base of every asset type (configuration records, prefabs, later meshes and clips).
// Assets are Objects, so a cache that must notice an unloaded asset can keep a
// Handle<T> to it instead of keeping it alive.
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
 public:
  const std::string& name() const { return name_; }
  // Called once after the asset's fields have been read.
  virtual void OnLoaded() {}

 private:
  friend class Resources;
  std::string name_;
};

}  // namespace engine
