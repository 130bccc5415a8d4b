/*
 * Typed reports become an event name with a parameter list and go through this class's own
 * LogEvent overloads to the plugin. TypeEvent is the table of known ad types: it supplies the
 * follow-up event and also decides whether AdTypeName gives a name or digits. Initialisation runs
 * the shared Firebase set-up before the plugin's own. Calls use the plugin without a null check,
 * so the constructor must be given one.
 */
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsModule.h"

#include <utility>

#include "Managers/FirebaseAnalytics/Firebase.h"
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlatformParts.h"

namespace Velunor {
namespace {

// The follow-up event of an ad report, or nullptr for a type without one.
const char* TypeEvent(AdType adType, bool click) {
  switch (adType) {
    case AdType::BannerView:
      return click ? "ad_click_banner" : "ad_impression_banner";
    case AdType::Interstitial:
      return click ? "ad_click_inter" : "ad_impression_inter";
    case AdType::RewardBasedVideo:
      return click ? "ad_click_reward" : "ad_impression_reward";
  }
  return nullptr;
}

}  // namespace

// The platform kind is read here, so Platform::Set must run before the module is created; a later
// change does not replace the plugin.
FirebaseAnalyticsModule::FirebaseAnalyticsModule()
    : FirebaseAnalyticsModule(CreateFirebaseAnalyticsPlugin()) {}

// Takes ownership. In the initialiser the outer name is the member and the inner one the
// parameter.
FirebaseAnalyticsModule::FirebaseAnalyticsModule(std::unique_ptr<FirebaseAnalyticsPlugin> plugin)
    : plugin(std::move(plugin)) {}

std::string FirebaseAnalyticsModule::AdTypeName(AdType adType) {
  // Either value of the click argument would do, as both know the same types. A value 42 without a
  // case there would give "42".
  if (TypeEvent(adType, false) == nullptr) return std::to_string(static_cast<int32_t>(adType));
  return std::string(Velunor::ToString(adType));
}

void FirebaseAnalyticsModule::LogEvent(const std::string& name) { plugin->LogEvent(name); }

void FirebaseAnalyticsModule::LogEvent(const std::string& name,
                                       const std::vector<AnalyticsParameter>& parameters) {
  plugin->LogEvent(name, parameters);
}

void FirebaseAnalyticsModule::LogStartLevel(const std::string& level) {
  LogEvent("level_start", {AnalyticsParameter("level", level)});
}

// The time is passed on as a double in the caller's unit; nothing is converted.
void FirebaseAnalyticsModule::LogAchieveLevel(const std::string& level, double time) {
  LogEvent("level_end", {AnalyticsParameter("level", level), AnalyticsParameter("time", time)});
}

void FirebaseAnalyticsModule::LogAdImpression(AdType adType) {
  LogEvent("ad_impression", {AnalyticsParameter("ad_type", AdTypeName(adType))});
  if (const char* follow = TypeEvent(adType, false)) LogEvent(follow);
}

void FirebaseAnalyticsModule::LogAdClick(AdType adType) {
  LogEvent("ad_click", {AnalyticsParameter("ad_type", AdTypeName(adType))});
  // A click on a RewardBasedVideo sends "ad_click" with its type, then "ad_click_reward" with no
  // parameters; an unknown type stops after the first.
  if (const char* follow = TypeEvent(adType, true)) LogEvent(follow);
}

void FirebaseAnalyticsModule::LogPurchase(const IAPMetadata& iapMetadata) {
  LogEvent("purchase", {
                           AnalyticsParameter("content_id", iapMetadata.ProductId),
                           AnalyticsParameter("content_type", "inapp"),
                           AnalyticsParameter("price", iapMetadata.LocalizedPrice.ToDouble()),
                           AnalyticsParameter("quantity", int32_t{1}),
                           AnalyticsParameter("currency", iapMetadata.CurrencyCode),
                       });
}

void FirebaseAnalyticsModule::SetUserProperty(const std::string& name,
                                              const std::string& property) {
  plugin->SetUserProperty(name, property);
}

void FirebaseAnalyticsModule::SetUserId(const std::string& userId) { plugin->SetUserId(userId); }

void FirebaseAnalyticsModule::SetInstallSource(const std::string& installSource) {
  plugin->SetInstallSource(installSource);
}

void FirebaseAnalyticsModule::OnInitialize() {
  Firebase::Initialize();
  plugin->OnInitialize();
}

void FirebaseAnalyticsModule::SetPrivacyStatus(bool status) { plugin->SetPrivacyStatus(status); }

}  // namespace Velunor
