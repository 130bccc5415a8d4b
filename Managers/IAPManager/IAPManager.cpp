/*
 * Wraps the caller's callback in one of its own, so that the store's single answer serves both the
 * caller and analytics.
 */
#include "Managers/IAPManager/IAPManager.h"

#include <utility>

#include "Managers/AnalyticsManager/AnalyticsManager.h"

namespace Velunor {

void IAPManager::Purchase(IAPProduct product, IAPModule::PurchaseCallback callback) {
  // The wrapper holds this, so the manager must outlive a pending purchase.
  Module->Purchase(product, [this, callback = std::move(callback)](IAPProduct p, IAPResult r) {
    if (callback) callback(p, r);
    if (r != IAPResult::Succeed) return;
    if (AnalyticsManager* analytics = AnalyticsManager::Instance())
      analytics->LogPurchase(GetMetadata(p));
  });
}

}  // namespace Velunor
