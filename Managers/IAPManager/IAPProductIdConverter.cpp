/*
 * Keeps one process-wide list of product and identifier pairs and searches it from the front in
 * both directions. No lock guards the list, so registering and looking up must stay on one thread.
 */
#include "Managers/IAPManager/IAPProductIdConverter.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace Velunor {
namespace {

std::vector<std::pair<IAPProduct, std::string>>& dict() {
  static auto* const created =
      new std::vector<std::pair<IAPProduct, std::string>>();  // never freed: SDK threads may reach
                                                              // it
  return *created;
}

}  // namespace

// Replacing keeps the entry's place in the list, so a product has one entry at most. Identifiers
// are not compared: two products may share one, and ToIAPProduct then gives the product registered
// first.
void IAPProductIdConverter::SetProductId(IAPProduct product, std::string productId) {
  for (auto& [p, id] : dict()) {
    if (p == product) {
      id = std::move(productId);
      return;
    }
  }
  dict().emplace_back(product, std::move(productId));
}

// The reference points into the list; copy the string before the next SetProductId, which may move
// or overwrite it.
const std::string& IAPProductIdConverter::ToProductIdString(IAPProduct product) {
  for (const auto& [p, id] : dict())
    if (p == product) return id;
  throw std::out_of_range("IAPProductIdConverter: the product " +
                          std::to_string(static_cast<int32_t>(product)) +
                          " has no store product identifier");
}

IAPProduct IAPProductIdConverter::ToIAPProduct(std::string_view productId) {
  for (const auto& [p, id] : dict())
    if (id == productId) return p;
  return IAPProduct::None;
}

void IAPProductIdConverter::restoreInitialState() {
  auto& s = dict();
  s.clear();
}

}  // namespace Velunor
