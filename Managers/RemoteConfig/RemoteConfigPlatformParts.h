#pragma once
// Factories of the remote-configuration platform parts for Platform::Current() (the stubs
// on desktop, the Android parts in both Android kinds).
#include <memory>

namespace Velunor {

class FirebaseRemoteConfigPlugin;
class MAXRemoteConfigPlugin;

std::unique_ptr<FirebaseRemoteConfigPlugin> CreateFirebaseRemoteConfigPlugin();
std::unique_ptr<MAXRemoteConfigPlugin> CreateMAXRemoteConfigPlugin();

}  // namespace Velunor
