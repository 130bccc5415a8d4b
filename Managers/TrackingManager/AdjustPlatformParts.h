#pragma once
// Factory of the Adjust platform part for Platform::Current() (the stub on desktop, the
// Android part in both Android kinds).
#include <memory>

namespace Velunor {

class AdjustPlugin;

std::unique_ptr<AdjustPlugin> CreateAdjustPlugin();

}  // namespace Velunor
