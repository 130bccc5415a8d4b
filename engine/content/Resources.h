#pragma once
// Assets loaded by name from the content directory, cached for the process.
//
// <root>/resources/<Name>.json holds {"type": "<registered asset type>", ...fields};
// prefabs live in <root>/prefabs/. A load that fails throws ContentError and caches
// nothing. UnloadUnusedAssets drops every cached asset that nobody else holds; a later Load
// reads the file again.
#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/content/Asset.h"

namespace engine {

class Resources {
 public:
  // Also clears the cache: assets of another root are not the same assets.
  static void SetRoot(std::filesystem::path root);
  static const std::filesystem::path& Root();

  template <class T>
  static std::shared_ptr<T> Load(const std::string& name) {
    return std::static_pointer_cast<T>(Load(typeid(T), name));
  }
  static std::shared_ptr<Asset> Load(std::type_index type, const std::string& name);
  static bool IsCached(std::type_index type, const std::string& name);
  // Drops one asset from the cache whatever its users (they keep their own copy alive).
  static void Unload(std::type_index type, const std::string& name);
  // Drops the assets only the cache holds; returns how many.
  static int UnloadUnusedAssets();
  static void ClearCache();

  // The file an asset of this type and name is read from.
  static std::filesystem::path PathOf(std::type_index type, const std::string& name);
  // Content names become file names: letters, digits, '_', '-', '.', never "..".
  static bool IsSafeName(const std::string& name);
};

}  // namespace engine
