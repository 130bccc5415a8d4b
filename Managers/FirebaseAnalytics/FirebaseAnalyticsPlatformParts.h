#pragma once
// Factory of the Firebase Analytics platform part for Platform::Current() (the stub on
// desktop, the Android parts in both Android kinds).
#include <memory>

namespace Velunor {

class FirebaseAnalyticsPlugin;

std::unique_ptr<FirebaseAnalyticsPlugin> CreateFirebaseAnalyticsPlugin();

}  // namespace Velunor
