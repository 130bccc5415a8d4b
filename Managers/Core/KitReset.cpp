#include "Managers/Core/KitReset.h"

#include <utility>
#include <vector>

#include "Managers/AdManager/MAXAds/MAXAdsModuleBehaviour.h"
#include "Managers/Core/Clock.h"
#include "Managers/Core/KitTestSupport.h"
#include "Managers/Core/Platform.h"
#include "engine/core/GameObject.h"

namespace Velunor {
namespace {

std::vector<std::function<void()>>& hooks() {
  static auto* list = new std::vector<std::function<void()>>();
  return *list;
}

}  // namespace

void AddKitResetHook(std::function<void()> hook) { hooks().push_back(std::move(hook)); }

void ResetKitForTests() {
  // Routines first: a retry waiting in the scheduler must not resume into a freed module.
  if (MAXAdsModuleBehaviour* behaviour = MAXAdsModuleBehaviour::Instance())
    engine::GameObject::DestroyImmediate(&behaviour->gameObject());
  // Managers were registered after the state they use; undo in reverse.
  auto& list = hooks();
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
  Clock::ClearFake();
  Platform::Set(Platform::Kind::Desktop);
}

}  // namespace Velunor
