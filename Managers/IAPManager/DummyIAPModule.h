#pragma once
// The purchase module of builds without a store: never ready, never calls back, describes
// every product with an empty record, and hands out a new listener on every call (so
// nothing subscribed through it is ever raised).
#include "Managers/IAPManager/IAPModule.h"

namespace Velunor {

class DummyIAPModule : public IAPModule {
 public:
  bool Initialized() const override { return false; }
  void Purchase(IAPProduct, PurchaseCallback) override {}
  void Restore(RestoreCallback) override {}
  void Debug_ConsumeAllProducts() override {}
  IAPMetadata GetMetadata(IAPProduct) override { return IAPMetadata(); }
  std::shared_ptr<IAPListener> GetListener() override { return std::make_shared<IAPListener>(); }
  void OnInitialize() override {}
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}
};

}  // namespace Velunor
