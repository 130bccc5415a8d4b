#pragma once
// Lookups in the MAX ad unit list the ad code uses (AppConfig MAXAds.Android.AdUnitList).
// A Category text that names no AdCategory is a configuration error: it is logged, naming
// the file and the field, and that entry is skipped. The ad unit ids are never logged.
#include <optional>
#include <vector>

#include "Managers/Config/AppConfig.h"
#include "Managers/GeneratedScripts/AdCategory.h"

namespace Velunor {

class MAXAdsAdUnits {
 public:
  // The entries with their categories, in list order.
  struct Entry {
    AdCategory category;
    MAXAdsAdUnitConfig config;
  };
  static std::vector<Entry> All();
  // The first entry of the category, or nothing.
  static std::optional<MAXAdsAdUnitConfig> Find(AdCategory category);
  // Whether the first entry of the category loads by itself, or nothing without one. Copies
  // nothing: asked again each time a load fails.
  static std::optional<bool> AutoLoadOf(AdCategory category);
  // The categories of all entries of one ad type, in list order.
  static std::vector<AdCategory> CategoriesOf(AdType adType);
};

}  // namespace Velunor
