/*
 * Turns a configured class name into a new consent module by scanning a fixed table of names and
 * factories. Create and Contains share find, so they agree on which names exist.
 */
#include "Managers/GDPRConsentManager/GDPRConsentModuleRegistry.h"

#include <functional>
#include <utility>

#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsModule.h"

namespace Velunor {
namespace {

using Factory = std::unique_ptr<GDPRConsentModule> (*)();

struct Entry {
  std::string_view name;
  Factory make;
};

constexpr Entry kEntries[] = {
    {"Velunor.GDPRConsentMAXAdsModule",
     []() -> std::unique_ptr<GDPRConsentModule> {
       return std::make_unique<GDPRConsentMAXAdsModule>();
     }},
};

// The match is exact and case-sensitive: "GDPRConsentMAXAdsModule" without its namespace gives
// nullptr.
const Entry* find(std::string_view className) {
  for (const Entry& e : kEntries)
    if (e.name == className) return &e;
  return nullptr;
}

}  // namespace

std::unique_ptr<GDPRConsentModule> GDPRConsentModuleRegistry::Create(std::string_view className) {
  const Entry* e = find(className);
  return e ? e->make() : nullptr;
}

bool GDPRConsentModuleRegistry::Contains(std::string_view className) {
  return find(className) != nullptr;
}

}  // namespace Velunor
