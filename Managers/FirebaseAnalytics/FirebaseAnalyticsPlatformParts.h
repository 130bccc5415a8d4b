#pragma once
// Factory of the Firebase Analytics platform part for Platform::Current() (the stub on
// desktop; see AnalyticsPlatformParts.h for the rule).
#include <memory>

namespace Velunor {

class FirebaseAnalyticsPlugin;

std::unique_ptr<FirebaseAnalyticsPlugin> CreateFirebaseAnalyticsPlugin();

}  // namespace Velunor
