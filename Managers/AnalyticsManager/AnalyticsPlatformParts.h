#pragma once
// The analytics manager's platform part for Platform::Current(): the stub on desktop, the
// Android part (package information through the Java bridge) in both Android kinds.
#include <memory>

namespace Velunor {

class ApplicationInfoPlugin;

std::unique_ptr<ApplicationInfoPlugin> CreateApplicationInfoPlugin();

}  // namespace Velunor
