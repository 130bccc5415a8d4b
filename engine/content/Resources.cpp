#include "engine/content/Resources.h"

#include <map>
#include <set>
#include <utility>

#include "engine/content/Registry.h"
#include "engine/content/SceneReader.h"
#include "engine/core/TypeNames.h"

namespace engine {
namespace {

struct Cache {
  std::filesystem::path root = "content";
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> assets;
  std::set<std::pair<std::type_index, std::string>> loading;  // for cycle detection
};

Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

void Resources::SetRoot(std::filesystem::path root) {
  cache().root = std::move(root);
  ClearCache();
}

const std::filesystem::path& Resources::Root() { return cache().root; }

bool Resources::IsSafeName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

std::filesystem::path Resources::PathOf(std::type_index type, const std::string& name) {
  const content::AssetType* t = content::Registry::instance().assetByType(type);
  return Root() / (t ? t->folder : std::string("resources")) / (name + ".json");
}

std::shared_ptr<Asset> Resources::Load(std::type_index type, const std::string& name) {
  Cache& c = cache();
  const auto key = std::make_pair(type, name);
  if (auto it = c.assets.find(key); it != c.assets.end()) return it->second;

  const content::AssetType* t = content::Registry::instance().assetByType(type);
  if (!t) throw content::ContentError("", "", "", "'" + TypeNames::Of(type) + "' is not an asset type");
  if (!IsSafeName(name))
    throw content::ContentError("", "", "", "'" + name + "' is not a valid asset name");
  const std::filesystem::path file = PathOf(type, name);
  if (c.loading.count(key))
    throw content::ContentError(file.string(), "", "", "asset refers to itself through its fields");
  if (!std::filesystem::exists(file))
    throw content::ContentError(file.string(), "", "", "no " + t->name + " asset named '" + name + "'");

  c.loading.insert(key);
  struct Done {
    Cache& c;
    std::pair<std::type_index, std::string> key;
    ~Done() { c.loading.erase(key); }
  } done{c, key};

  const content::Json json = content::SceneReader::ParseFile(file, t->secret);
  content::ReadContext ctx(file.string());
  ctx.redact = t->secret;
  if (!json.is_object()) ctx.fail("expected a JSON object");
  std::shared_ptr<Asset> asset = t->make();
  asset->name_ = name;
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
  c.assets.emplace(key, asset);
  return asset;
}

bool Resources::IsCached(std::type_index type, const std::string& name) {
  return cache().assets.count({type, name}) > 0;
}

void Resources::Unload(std::type_index type, const std::string& name) {
  cache().assets.erase({type, name});
}

int Resources::UnloadUnusedAssets() {
  int dropped = 0;
  // Dropping one asset can release the last hold on another; repeat until stable.
  for (bool again = true; again;) {
    again = false;
    auto& assets = cache().assets;
    for (auto it = assets.begin(); it != assets.end();) {
      if (it->second.use_count() == 1) {
        it = assets.erase(it);
        ++dropped;
        again = true;
      } else {
        ++it;
      }
    }
  }
  return dropped;
}

void Resources::ClearCache() { cache().assets.clear(); }

namespace content {
std::shared_ptr<Asset> LoadAssetForField(std::type_index type, const std::string& name,
                                         ReadContext& ctx) {
  try {
    return Resources::Load(type, name);
  } catch (const ContentError& e) {
    ctx.fail("cannot load " + TypeNames::Of(type) + " '" + name + "': " + e.what());
  }
}
}  // namespace content

}  // namespace engine
