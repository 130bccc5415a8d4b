#pragma once
// Factories of the remote-configuration platform parts for Platform::Current() (the stubs
// on desktop; see AnalyticsPlatformParts.h for the rule).
#include <memory>

namespace Velunor {

class FirebaseRemoteConfigPlugin;
class MAXRemoteConfigPlugin;

std::unique_ptr<FirebaseRemoteConfigPlugin> CreateFirebaseRemoteConfigPlugin();
std::unique_ptr<MAXRemoteConfigPlugin> CreateMAXRemoteConfigPlugin();

}  // namespace Velunor
