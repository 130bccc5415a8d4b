/*
 * Turns the kit's enumeration values into their names, one switch per type. The views refer to
 * string literals, so callers may keep them for as long as the process runs. The ad type, banner
 * size and banner position names are also listed in RegisterKitContentTypes, and a rename must
 * reach both.
 */
#include "Managers/Core/KitEnums.h"

namespace Velunor {

std::string_view ToString(AdType value) {
  // No default label, so a compiler that checks enum switches can report an enumerator without a
  // case.
  switch (value) {
    case AdType::BannerView:
      return "BannerView";
    case AdType::Interstitial:
      return "Interstitial";
    case AdType::RewardBasedVideo:
      return "RewardBasedVideo";
  }
  return "?";
}

std::string_view ToString(BannerAdSize value) {
  switch (value) {
    case BannerAdSize::Size_Banner:
      return "Size_Banner";
    case BannerAdSize::Size_LargeBanner:
      return "Size_LargeBanner";
    case BannerAdSize::Size_Rectangle:
      return "Size_Rectangle";
    case BannerAdSize::Size_SmartBanner:
      return "Size_SmartBanner";
  }
  return "?";
}

std::string_view ToString(BannerAdPosition value) {
  switch (value) {
    case BannerAdPosition::Top:
      return "Top";
    case BannerAdPosition::Bottom:
      return "Bottom";
    case BannerAdPosition::TopLeft:
      return "TopLeft";
    case BannerAdPosition::TopRight:
      return "TopRight";
    case BannerAdPosition::BottomLeft:
      return "BottomLeft";
    case BannerAdPosition::BottomRight:
      return "BottomRight";
    case BannerAdPosition::Center:
      return "Center";
  }
  // Reached by a number cast from outside 0 to 6, such as 7.
  return "?";
}

std::string_view ToString(PrivacyStatus value) {
  switch (value) {
    case PrivacyStatus::None:
      return "None";
    case PrivacyStatus::Allowed:
      return "Allowed";
    case PrivacyStatus::Rejected:
      return "Rejected";
  }
  return "?";
}

std::string_view ToString(EEAStatus value) {
  switch (value) {
    case EEAStatus::None:
      return "None";
    case EEAStatus::InEEA:
      return "InEEA";
    case EEAStatus::OutsideEEA:
      return "OutsideEEA";
    // Unknown is a real value, 3, and keeps its own name; 4 would give "?".
    case EEAStatus::Unknown:
      return "Unknown";
  }
  return "?";
}

}  // namespace Velunor
