#pragma once
// Desktop version name: the project's version, as the build's CMakeLists.txt declares it
// (a test keeps the two equal).
#include "Managers/AnalyticsManager/ApplicationInfoPlugin.h"

namespace Velunor {

class ApplicationInfoPlugin_Stub : public ApplicationInfoPlugin {
 public:
  static constexpr const char* kVersionName = "0.1.0";
  std::string GetVersionName() override { return kVersionName; }
};

}  // namespace Velunor
