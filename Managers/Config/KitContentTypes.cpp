/*
 * Fills the content registry with the enumeration names and asset types that the configuration
 * files use. The whole set is registered in one guarded step, which ConfigCache triggers ahead of
 * each load it attempts, so a load finds the registrations complete.
 */
#include "Managers/Config/KitContentTypes.h"

#include <mutex>

#include "Managers/Config/AppConfig.h"
#include "Managers/Config/AudioConfig.h"
#include "engine/content/Registry.h"

namespace Velunor {

void RegisterKitContentTypes() {
  static std::once_flag once;
  // Threads that arrive during the first call wait here until the lambda ends. If it throws, the
  // flag stays unset and the next call starts again from the first registration.
  std::call_once(once, [] {
    auto& registry = engine::content::Registry::instance();
    // These strings match what ToString in KitEnums.cpp returns, so a new enumerator needs an
    // entry in both places.
    registry.enumeration<AdType>("AdType", {{"BannerView", AdType::BannerView},
                                            {"Interstitial", AdType::Interstitial},
                                            {"RewardBasedVideo", AdType::RewardBasedVideo}});
    registry.enumeration<BannerAdSize>("BannerAdSize",
                                       {{"Size_Banner", BannerAdSize::Size_Banner},
                                        {"Size_LargeBanner", BannerAdSize::Size_LargeBanner},
                                        {"Size_Rectangle", BannerAdSize::Size_Rectangle},
                                        {"Size_SmartBanner", BannerAdSize::Size_SmartBanner}});
    registry.enumeration<BannerAdPosition>("BannerAdPosition",
                                           {{"Top", BannerAdPosition::Top},
                                            {"Bottom", BannerAdPosition::Bottom},
                                            {"TopLeft", BannerAdPosition::TopLeft},
                                            {"TopRight", BannerAdPosition::TopRight},
                                            {"BottomLeft", BannerAdPosition::BottomLeft},
                                            {"BottomRight", BannerAdPosition::BottomRight},
                                            {"Center", BannerAdPosition::Center}});
    registry.asset<AppConfig>(AppConfig::kAssetName);
    // Vendor keys, app tokens and ad unit ids: an error in the file never shows a value.
    registry.markSecret(typeid(AppConfig));
    // Instance() asks the cache for this same constant, which keeps the registered and requested
    // names equal.
    registry.asset<AudioConfig>(AudioConfig::kAssetName);
  });
}

}  // namespace Velunor
