#pragma once
// The program's preferences for the kit's managers. The kit also runs where no preferences
// were installed (tools, some tests); there each manager goes on without storing anything
// and says so once per call in the log.
#include <stdexcept>
#include <string_view>

#include <spdlog/spdlog.h>

#include "engine/core/Preferences.h"

namespace Velunor {

// The installed preferences, or nullptr (logged as "<owner>: <why>; <consequence>").
inline engine::Preferences* KitPreferences(std::string_view owner,
                                           std::string_view consequence = {}) {
  try {
    return &engine::Preferences::current();
  } catch (const std::logic_error& e) {
    if (consequence.empty())
      spdlog::warn("{}: {}", owner, e.what());
    else
      spdlog::warn("{}: {}; {}", owner, e.what(), consequence);
    return nullptr;
  }
}

}  // namespace Velunor
