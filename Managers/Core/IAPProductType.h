#pragma once
// Kinds of store product.
#include <cstdint>

namespace Velunor {

enum class IAPProductType : int32_t { Consumable = 0, NonConsumable = 1 };

}  // namespace Velunor
