/*
 * Puts off the base class's initialisation until the consent callback delivers a decision, then
 * hands that decision to the module.
 */
#include "Managers/NotificationManager/NotificationManager.h"

#include "Managers/GDPRConsentManager/GDPRConsentManager.h"

namespace Velunor {

void NotificationManager::init() {
  GDPRConsentManager::RegisterConsentedCallback([this](bool status) { onConsent(status); });
}

void NotificationManager::onConsent(bool status) {
  // The qualified name matters: a plain init() would register another consent callback instead of
  // initialising.
  ModuleManagerBase::init();
  Module->SetPrivacyStatus(status);
}

}  // namespace Velunor
