/*
 * Picks the Android or the desktop part of each remote-configuration service at run time, by
 * asking Platform on every call. Each call builds a new object that the caller owns; no instance
 * is shared or remembered here.
 */
#include "Managers/RemoteConfig/RemoteConfigPlatformParts.h"

#include "Managers/Core/Platform.h"
#include "Managers/RemoteConfig/FirebaseRemoteConfigPlugin_Android.h"
#include "Managers/RemoteConfig/FirebaseRemoteConfigPlugin_Stub.h"
#include "Managers/RemoteConfig/MAXRemoteConfigPlugin_Android.h"
#include "Managers/RemoteConfig/MAXRemoteConfigPlugin_Stub.h"

namespace Velunor {

std::unique_ptr<FirebaseRemoteConfigPlugin> CreateFirebaseRemoteConfigPlugin() {
  if (Platform::UsesAndroidParts()) return std::make_unique<FirebaseRemoteConfigPlugin_Android>();
  return std::make_unique<FirebaseRemoteConfigPlugin_Stub>();
}

std::unique_ptr<MAXRemoteConfigPlugin> CreateMAXRemoteConfigPlugin() {
  if (Platform::UsesAndroidParts()) return std::make_unique<MAXRemoteConfigPlugin_Android>();
  return std::make_unique<MAXRemoteConfigPlugin_Stub>();
}

}  // namespace Velunor
