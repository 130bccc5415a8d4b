#pragma once
// The installed package's version name on Android, through the Java bridge:
// getPackageManager().getPackageInfo(getPackageName(), 0).versionName of the current
// activity. Without an activity, or when the package manager does not know the package,
// the error is logged and the name is empty (so the install version is asked for again at
// the next launch rather than stored wrong for ever).
#include "Managers/AnalyticsManager/ApplicationInfoPlugin.h"

namespace Velunor {

class ApplicationInfoPlugin_Android : public ApplicationInfoPlugin {
 public:
  std::string GetVersionName() override;
};

}  // namespace Velunor
