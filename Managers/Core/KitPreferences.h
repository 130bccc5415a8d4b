#pragma once
// The program's preferences for the kit's managers: those of the engine the kit is attached
// to. The kit also runs where no preferences were installed (tools, some tests); there each
// manager goes on without storing anything and says so once per call in the log.
#include <string_view>

#include <spdlog/spdlog.h>

#include "Managers/Core/ManagersBehaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Preferences.h"

namespace Velunor {

// The installed preferences, or nullptr (logged as "<owner>: <why>; <consequence>").
inline engine::Preferences* KitPreferences(std::string_view owner,
                                           std::string_view consequence = {}) {
  const engine::EngineContext* engine = ManagersBehaviour::Engine();
  if (engine && engine->hasPreferences()) return &engine->preferences();
  const char* why = engine ? "the kit's engine has no preferences installed"
                           : "the kit runs on no engine, so it has no preferences";
  if (consequence.empty())
    spdlog::warn("{}: {}", owner, why);
  else
    spdlog::warn("{}: {}; {}", owner, why, consequence);
  return nullptr;
}

}  // namespace Velunor
