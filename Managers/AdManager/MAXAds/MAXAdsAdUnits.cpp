#include "Managers/AdManager/MAXAds/MAXAdsAdUnits.h"

#include <spdlog/spdlog.h>

#include "Managers/Core/ManagersBehaviour.h"
#include "engine/content/Resources.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Runtime.h"

namespace Velunor {

namespace {

// Calls `visit(category, config)` for each entry whose category is known, in list order,
// and logs the others; copies nothing, so a lookup allocates nothing.
template <class Visit>
void ForEachEntry(Visit&& visit) {
  const std::shared_ptr<AppConfig> config = AppConfig::Instance();
  if (!config) return;
  const auto& list = config->MAXAds.Android.AdUnitList;
  for (size_t i = 0; i < list.size(); ++i) {
    if (const std::optional<AdCategory> category = AdCategoryFromName(list[i].Category)) {
      visit(*category, list[i]);
    } else {
      // The path is the running engine's resources' to compute, on the main thread only.
      std::string file = "AppConfig";
      if (!engine::IsForeignThread())
        if (engine::EngineContext* engine = ManagersBehaviour::Engine();
            engine && engine->hasResources())
          file = engine->resources().PathOf(typeid(AppConfig), "AppConfig").string();
      // The value is not shown: in a file of ids, a misplaced one may stand here.
      spdlog::error(
          "{}: MAXAds.Android.AdUnitList[{}].Category names no AdCategory; "
          "the entry is ignored (regenerate AdCategory.h?)",
          file, i);
    }
  }
}

}  // namespace

std::vector<MAXAdsAdUnits::Entry> MAXAdsAdUnits::All() {
  std::vector<Entry> entries;
  ForEachEntry([&](AdCategory category, const MAXAdsAdUnitConfig& config) {
    entries.push_back({category, config});
  });
  return entries;
}

std::optional<MAXAdsAdUnitConfig> MAXAdsAdUnits::Find(AdCategory category) {
  const MAXAdsAdUnitConfig* found = nullptr;
  ForEachEntry([&](AdCategory c, const MAXAdsAdUnitConfig& config) {
    if (c == category && !found) found = &config;
  });
  if (!found) return std::nullopt;
  return *found;
}

std::optional<bool> MAXAdsAdUnits::AutoLoadOf(AdCategory category) {
  std::optional<bool> autoLoad;
  ForEachEntry([&](AdCategory c, const MAXAdsAdUnitConfig& config) {
    if (c == category && !autoLoad) autoLoad = config.AutoLoad;
  });
  return autoLoad;
}

std::vector<AdCategory> MAXAdsAdUnits::CategoriesOf(AdType adType) {
  std::vector<AdCategory> categories;
  for (const Entry& entry : All())
    if (entry.config.AdType == adType) categories.push_back(entry.category);
  return categories;
}

}  // namespace Velunor
