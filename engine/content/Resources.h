#pragma once
// The assets of one engine, loaded by name from its content directory and cached for the
// engine's life (engine/assembly/Engine owns one; objects reach it through their context,
// content readers through their ReadContext).
//
// <root>/resources/<Name>.json holds {"type": "<registered asset type>", ...fields};
// prefabs live in <root>/prefabs/. A load that fails throws ContentError and caches
// nothing. UnloadUnusedAssets drops every cached asset that nobody else holds; a later Load
// reads the file again.
//
// Assets made rather than read from a file of their own (built-in meshes, equal inline
// materials) are shared through weak entries: one lives while something holds it and is
// made again after. Two engines never share an asset. Main thread only.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/content/Asset.h"

namespace engine {

class Resources {
 public:
  explicit Resources(std::filesystem::path root = "content");
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // Also clears the cache: assets of another root are not the same assets.
  void SetRoot(std::filesystem::path root);
  const std::filesystem::path& Root() const { return root_; }

  template <class T>
  std::shared_ptr<T> Load(const std::string& name) {
    return std::static_pointer_cast<T>(Load(typeid(T), name));
  }
  std::shared_ptr<Asset> Load(std::type_index type, const std::string& name);
  bool IsCached(std::type_index type, const std::string& name) const;
  // Drops one asset from the cache whatever its users (they keep their own copy alive).
  void Unload(std::type_index type, const std::string& name);
  // Drops the assets only the cache holds; returns how many.
  int UnloadUnusedAssets();
  void ClearCache();

  // The file an asset of this type and name is read from.
  std::filesystem::path PathOf(std::type_index type, const std::string& name) const;
  // Content names become file names: letters, digits, '_', '-', '.', never "..".
  static bool IsSafeName(const std::string& name);

  // The shared T made for `key`, or a new one from make() (a std::shared_ptr<T>; it may
  // throw, and then nothing is kept) shared from now on.
  template <class T, class Make>
  std::shared_ptr<T> Shared(const std::string& key, Make&& make) {
    if (std::shared_ptr<Asset> found = findShared(typeid(T), key))
      return std::static_pointer_cast<T>(found);
    std::shared_ptr<T> made = make();
    keepShared(typeid(T), key, made);
    return made;
  }

 private:
  using Key = std::pair<std::type_index, std::string>;
  std::shared_ptr<Asset> findShared(std::type_index type, const std::string& key) const;
  void keepShared(std::type_index type, const std::string& key, std::shared_ptr<Asset> asset);

  std::filesystem::path root_;
  std::map<Key, std::shared_ptr<Asset>> assets_;
  std::set<Key> loading_;  // for cycle detection
  std::map<Key, std::weak_ptr<Asset>> shared_;
};

}  // namespace engine
