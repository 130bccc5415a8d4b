#pragma once
// Factories of platform parts: each makes the part for Platform::Current() (the stub on
// desktop), so the Android parts slot in behind them without any caller changing. Until
// they exist, Android falls back to the stub and says so in the log. This file holds the
// analytics manager's own part and the fallback rule that the other analytics-side
// services' factories share (FirebaseAnalyticsPlatformParts.h, RemoteConfigPlatformParts.h,
// AdjustPlatformParts.h).
#include <memory>

namespace Velunor {

class ApplicationInfoPlugin;

std::unique_ptr<ApplicationInfoPlugin> CreateApplicationInfoPlugin();

// On Android, logs as an error that `part` has no Android implementation in this build and
// returns true; elsewhere returns false.
bool FallsBackToStub(const char* part);

}  // namespace Velunor
