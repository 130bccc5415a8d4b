#pragma once
// The store's description of one purchasable product, as the purchase module fills it.
// A fresh record has every field empty or zero. Analytics reads ProductId, LocalizedPrice
// and CurrencyCode of it when it reports a purchase.
#include <string>

#include "Managers/Core/Decimal.h"
#include "Managers/Core/IAPProductType.h"

namespace Velunor {

class IAPMetadata {
 public:
  std::string ProductId;
  IAPProductType ProductType = IAPProductType::Consumable;
  Decimal LocalizedPrice;
  std::string LocalizedPriceString;
  std::string LocalizedTitle;
  std::string LocalizedDescription;
  std::string CurrencyCode;

  friend bool operator==(const IAPMetadata&, const IAPMetadata&) = default;
};

}  // namespace Velunor
