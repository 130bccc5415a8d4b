#pragma once
// The store's events: initialised, failed to initialise (with the error text), purchased
// (product and result). Subscribing and raising are safe from any thread; raising an event
// nobody subscribed to does nothing.
#include <string>

#include "Managers/Core/KitEvent.h"
#include "Managers/IAPManager/IAPProduct.h"

namespace Velunor {

class IAPListener {
 public:
  KitEvent<> OnInitialized;
  KitEvent<const std::string&> OnFailedToInitialize;
  KitEvent<IAPProduct, IAPResult> OnPurchased;

  void InvokeInitialized() { OnInitialized.Raise(); }
  void InvokeFailedToInitialize(const std::string& error) { OnFailedToInitialize.Raise(error); }
  void InvokePurchased(IAPProduct product, IAPResult result) { OnPurchased.Raise(product, result); }
};

}  // namespace Velunor
