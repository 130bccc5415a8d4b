#pragma once
// Kit-wide enumerations. Their numbers are stored (preferences) and configured (AppConfig),
// so they are fixed; never renumber a value. AdCategory is generated from the ad
// configuration and lives in Managers/GeneratedScripts/AdCategory.h.
#include <cstdint>
#include <string_view>

namespace Velunor {

enum class AdType : int32_t { BannerView = 0, Interstitial = 1, RewardBasedVideo = 2 };

enum class BannerAdSize : int32_t {
  Size_Banner = 0,
  Size_LargeBanner = 1,
  Size_Rectangle = 2,
  Size_SmartBanner = 3
};

enum class BannerAdPosition : int32_t {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6
};

enum class PrivacyStatus : int32_t { None = 0, Allowed = 1, Rejected = 2 };

enum class EEAStatus : int32_t { None = 0, InEEA = 1, OutsideEEA = 2, Unknown = 3 };

// Value names as the configuration writes them; "?" for a number outside the enumeration.
std::string_view ToString(AdType value);
std::string_view ToString(BannerAdSize value);
std::string_view ToString(BannerAdPosition value);
std::string_view ToString(PrivacyStatus value);
std::string_view ToString(EEAStatus value);

}  // namespace Velunor
