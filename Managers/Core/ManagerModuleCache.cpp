/*
 * Two maps keyed by a module's runtime class hold the owned object and whether its OnInitialize
 * has finished. Storing a module fills both and registers its raw pointer for application
 * callbacks at once, so pause or quit can reach a module that is not yet initialised.
 */
#include "Managers/Core/ManagerModuleCache.h"

#include <map>

#include "Managers/Core/ManagersBehaviour.h"

namespace Velunor {
namespace {

struct CacheState {
  std::map<std::type_index, std::unique_ptr<ManagerModule>> moduleCache;
  std::map<std::type_index, bool> isInitializedModule;
};

CacheState& state() {
  static auto* const created = new CacheState();  // never freed: SDK threads may reach it
  return *created;
}

}  // namespace

ManagerModule* ManagerModuleCache::find(std::type_index moduleClass) {
  auto& cache = state().moduleCache;
  auto it = cache.find(moduleClass);
  return it == cache.end() ? nullptr : it->second.get();
}

void ManagerModuleCache::store(std::type_index moduleClass, std::unique_ptr<ManagerModule> module) {
  CacheState& s = state();
  ManagerModule* raw = module.get();
  s.moduleCache[moduleClass] = std::move(module);
  s.isInitializedModule[moduleClass] = false;
  ManagersBehaviour::RegisterCallbackObject(raw);
}

void ManagerModuleCache::InitializeModule(ManagerModule* module) {
  if (!module) return;
  CacheState& s = state();
  // Dereferencing gives the most derived class, the same key GetModule stored it under, even when
  // the manager holds only an interface pointer.
  const std::type_index moduleClass(typeid(*module));
  if (s.isInitializedModule[moduleClass]) return;
  module->OnInitialize();
  // Set after OnInitialize returns: if that throws, the flag stays false and a later call tries
  // again.
  s.isInitializedModule[moduleClass] = true;
}

bool ManagerModuleCache::IsInitialized(std::type_index moduleClass) {
  auto& flags = state().isInitializedModule;
  auto it = flags.find(moduleClass);
  return it != flags.end() && it->second;
}

void ManagerModuleCache::restoreInitialState() {
  auto& s = state();
  s.moduleCache.clear();
  s.isInitializedModule.clear();
}

}  // namespace Velunor
