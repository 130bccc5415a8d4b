#pragma once
// What a store implements behind IAPManager. Callbacks are optional; a store calls the
// purchase callback once per purchase with the product and the result.
#include <functional>
#include <memory>

#include "Managers/Core/IAPMetadata.h"
#include "Managers/Core/ManagerModule.h"
#include "Managers/IAPManager/IAPListener.h"
#include "Managers/IAPManager/IAPProduct.h"

namespace Velunor {

class IAPModule : public ManagerModule {
 public:
  using PurchaseCallback = std::function<void(IAPProduct product, IAPResult result)>;
  using RestoreCallback = std::function<void(bool success)>;

  // The store is ready.
  virtual bool Initialized() const = 0;
  virtual void Purchase(IAPProduct product, PurchaseCallback callback) = 0;
  virtual void Restore(RestoreCallback callback) = 0;
  // Consumes every product; for debugging.
  virtual void Debug_ConsumeAllProducts() = 0;
  virtual IAPMetadata GetMetadata(IAPProduct product) = 0;
  virtual std::shared_ptr<IAPListener> GetListener() = 0;
};

}  // namespace Velunor
