#pragma once
// The project's purchasable products and the outcome of a purchase. Products are
// per-project content; this project sells none, so only None exists.
#include <cstdint>

namespace Velunor {

enum class IAPProduct : int32_t { None = 0 };

enum class IAPResult : int32_t { Succeed = 0, Failed = 1, Cancelled = 2 };

}  // namespace Velunor
