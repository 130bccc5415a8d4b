#include "Managers/RemoteConfig/RemoteConfigPlatformParts.h"

#include "Managers/AnalyticsManager/AnalyticsPlatformParts.h"
#include "Managers/RemoteConfig/FirebaseRemoteConfigPlugin_Stub.h"
#include "Managers/RemoteConfig/MAXRemoteConfigPlugin_Stub.h"

namespace Velunor {

std::unique_ptr<FirebaseRemoteConfigPlugin> CreateFirebaseRemoteConfigPlugin() {
  FallsBackToStub("FirebaseRemoteConfigPlugin");
  return std::make_unique<FirebaseRemoteConfigPlugin_Stub>();
}

std::unique_ptr<MAXRemoteConfigPlugin> CreateMAXRemoteConfigPlugin() {
  FallsBackToStub("MAXRemoteConfigPlugin");
  return std::make_unique<MAXRemoteConfigPlugin_Stub>();
}

}  // namespace Velunor
