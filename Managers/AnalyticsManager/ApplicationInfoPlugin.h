#pragma once
// The platform part that tells the application's version name (the "install_version" user
// property). Android reads the package information; desktop builds know their own version.
#include <string>

namespace Velunor {

class ApplicationInfoPlugin {
 public:
  virtual ~ApplicationInfoPlugin() = default;
  virtual std::string GetVersionName() = 0;
};

}  // namespace Velunor
