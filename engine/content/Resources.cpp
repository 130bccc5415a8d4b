/*
 * Turns an asset type and name into one cached object per pair, reading its JSON file on the first
 * request. The registry supplies the folder, the factory and the field table. Reading those fields
 * can come back through LoadAssetForField into Load on the same object, so loads nest, and
 * loading_ holds the chain in progress. Made assets sit apart in shared_, which clearing or
 * unloading the cache leaves alone.
 */
#include "engine/content/Resources.h"

#include "engine/content/Registry.h"
#include "engine/content/SceneReader.h"
#include "engine/core/TypeNames.h"

namespace engine {

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {}

void Resources::SetRoot(std::filesystem::path root) {
  root_ = std::move(root);
  ClearCache();
}

bool Resources::IsSafeName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

// An unregistered type falls back to the "resources" folder here, whereas Load rejects it.
std::filesystem::path Resources::PathOf(std::type_index type, const std::string& name) const {
  const content::AssetType* t = content::Registry::instance().assetByType(type);
  return Root() / (t ? t->folder : std::string("resources")) / (name + ".json");
}

std::shared_ptr<Asset> Resources::Load(std::type_index type, const std::string& name) {
  const Key key(type, name);
  if (auto it = assets_.find(key); it != assets_.end()) return it->second;

  const content::AssetType* t = content::Registry::instance().assetByType(type);
  if (!t) throw content::ContentError("", "", "", "'" + TypeNames::Of(type) + "' is not an asset type");
  if (!IsSafeName(name))
    throw content::ContentError("", "", "", "'" + name + "' is not a valid asset name");
  const std::filesystem::path file = PathOf(type, name);
  // If A names B and B names A, the second Load of A finds its key here and throws instead of
  // recursing forever.
  if (loading_.count(key))
    throw content::ContentError(file.string(), "", "", "asset refers to itself through its fields");
  if (!std::filesystem::exists(file))
    throw content::ContentError(file.string(), "", "", "no " + t->name + " asset named '" + name + "'");

  loading_.insert(key);
  // Erases the key on a throw too; otherwise a later retry would be reported as a cycle.
  struct Done {
    std::set<Key>& loading;
    Key key;
    ~Done() { loading.erase(key); }
  } done{loading_, key};

  // The tree may be shared with other loads of the same text, so it stays const, and this pointer
  // keeps it alive while json refers into it.
  const std::shared_ptr<const content::Json> parsed =
      content::SceneReader::ParseFileShared(file, t->secret);
  const content::Json& json = *parsed;
  content::ReadContext ctx(file.string(), this);
  ctx.redact = t->secret;
  if (!json.is_object()) ctx.fail("expected a JSON object");
  std::shared_ptr<Asset> asset = t->make();
  asset->name_ = name;
  asset->sourceFile_ = file;
  if (t->readWhole) {
    t->readWhole(*asset, json, ctx);
  } else {
    auto typeIt = json.find("type");
    if (typeIt == json.end() || !typeIt->is_string() || typeIt->get<std::string>() != t->name) {
      content::FieldScope scope(ctx, "type");
      ctx.fail("expected \"" + t->name + "\"");
    }
    content::ReadFields(asset.get(), t->fields, json, ctx, {"type"});
  }
  asset->OnLoaded();
  // Cached only after OnLoaded returns, so a failure in any earlier step leaves no half-read asset
  // to be found.
  assets_.emplace(key, asset);
  return asset;
}

bool Resources::IsCached(std::type_index type, const std::string& name) const {
  return assets_.count({type, name}) > 0;
}

void Resources::Unload(std::type_index type, const std::string& name) {
  assets_.erase({type, name});
}

int Resources::UnloadUnusedAssets() {
  int dropped = 0;
  // Dropping one asset can release the last hold on another; repeat until stable.
  for (bool again = true; again;) {
    again = false;
    for (auto it = assets_.begin(); it != assets_.end();) {
      // A count of 1 is the cache's own hold. If A holds B and B is visited first, B stays at 2
      // while A goes; the second pass drops B, and the result is 2.
      if (it->second.use_count() == 1) {
        it = assets_.erase(it);
        ++dropped;
        again = true;
      } else {
        ++it;
      }
    }
  }
  return dropped;
}

void Resources::ClearCache() { assets_.clear(); }

std::shared_ptr<Asset> Resources::findShared(std::type_index type, const std::string& key) const {
  auto it = shared_.find({type, key});
  return it != shared_.end() ? it->second.lock() : nullptr;
}

void Resources::keepShared(std::type_index type, const std::string& key,
                           std::shared_ptr<Asset> asset) {
  // Sweeps dead entries on each insertion, so keys no longer in use don't pile up.
  std::erase_if(shared_, [](const auto& entry) { return entry.second.expired(); });
  shared_.insert_or_assign(Key(type, key), asset);
}

namespace content {
std::shared_ptr<Asset> LoadAssetForField(std::type_index type, const std::string& name,
                                         ReadContext& ctx) {
  Resources& resources = ctx.resources();
  try {
    return resources.Load(type, name);
  } catch (const ContentError& e) {
    // Reports the nested failure at the field that named the asset, keeping the inner message.
    ctx.fail("cannot load " + TypeNames::Of(type) + " '" + name + "': " + e.what());
  }
}
}  // namespace content

}  // namespace engine
