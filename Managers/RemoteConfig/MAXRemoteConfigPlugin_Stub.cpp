/*
 * Imitates a load by starting one delayed task per LoadVariables call, each raising an update
 * without keys. Without an engine scheduler no task starts and no update follows.
 */
#include "Managers/RemoteConfig/MAXRemoteConfigPlugin_Stub.h"

#include <spdlog/spdlog.h>

#include "Managers/Core/Clock.h"
#include "Managers/Core/ManagersBehaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/task/Scheduler.h"

namespace Velunor {

void MAXRemoteConfigPlugin_Stub::LoadVariables() {
  const engine::EngineContext* engine = ManagersBehaviour::Engine();
  if (!engine || !engine->hasScheduler()) {
    spdlog::warn("MAXRemoteConfig (stub): no engine runs; no variables update will come");
    return;
  }
  // Drops finished tasks so the list does not grow with every load: after three completed loads, a
  // fourth call leaves one entry. Tasks still waiting stay and raise their own update.
  std::erase_if(loads, [](const engine::task::Task<>& t) { return t.IsDone(); });
  spdlog::debug("MAXRemoteConfig (stub): variables load; an empty update follows in {} s",
                kLoadDelaySeconds);
  loads.push_back(raiseUpdateLater());
}

engine::task::Task<> MAXRemoteConfigPlugin_Stub::raiseUpdateLater() {
  co_await RealtimeDelay(kLoadDelaySeconds);
  try {
    OnVariableUpdate.Raise(std::vector<std::string>());
  } catch (const std::exception& e) {
    spdlog::error("MAXRemoteConfig (stub): a variables-update subscriber failed: {}", e.what());
  }
}

}  // namespace Velunor
