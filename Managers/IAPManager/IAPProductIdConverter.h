#pragma once
// The store identifier of each product, kept in registration order. This project registers
// none. Main thread.
#include <string>
#include <string_view>

#include "Managers/IAPManager/IAPProduct.h"

namespace Velunor {

class IAPProductIdConverter {
 public:
  // Registers (or replaces) the identifier of `product`.
  static void SetProductId(IAPProduct product, std::string productId);
  // Throws std::out_of_range naming the product when it has no identifier.
  static const std::string& ToProductIdString(IAPProduct product);
  // The first registered product with exactly this identifier, or None.
  static IAPProduct ToIAPProduct(std::string_view productId);

 private:
  // Back to the state at process start. Only the tests' support (a friend) calls it: the
  // application never restarts its kit.
  friend struct KitTestAccess;
  static void restoreInitialState();
};

}  // namespace Velunor
