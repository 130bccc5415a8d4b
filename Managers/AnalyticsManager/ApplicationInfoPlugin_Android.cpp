/*
 * Reads the version name by walking from the current activity to its package manager and then to
 * the package record. Each object that may be null is tested before the next call on it, and a
 * failed step is logged and answered with an empty string.
 */
#include "Managers/AnalyticsManager/ApplicationInfoPlugin_Android.h"

#include <cstdint>

#include <spdlog/spdlog.h>

#include "Managers/Platform/AndroidPlayer.h"
#include "engine/android/Java.h"

namespace Velunor {

using engine::android::JavaObject;

std::string ApplicationInfoPlugin_Android::GetVersionName() {
  const JavaObject activity = AndroidPlayer::CurrentActivity();
  if (activity.IsNull()) {
    spdlog::error("ApplicationInfoPlugin (Android): no current activity; no version name");
    return "";
  }
  // A null package manager skips getPackageInfo and ends in the same error branch as an unknown
  // package, so one check below covers both.
  const JavaObject packageManager = activity.Call<JavaObject>("getPackageManager");
  const std::string packageName = activity.Call<std::string>("getPackageName");
  // A package the manager does not know throws; the bridge logs it and gives null.
  const JavaObject info = packageManager.IsNull() ? JavaObject()
                                                  : packageManager.Call<JavaObject>(
                                                        "getPackageInfo", packageName, int32_t{0});
  if (info.IsNull()) {
    spdlog::error(
        "ApplicationInfoPlugin (Android): no package information for '{}'; no version "
        "name",
        packageName);
    return "";
  }
  return info.Get<std::string>("versionName");
}

}  // namespace Velunor
