/*
 * Keeps the defaults in a plain vector and searches it from the front, which preserves insertion
 * order. The list constructor goes through Add, so both ways of filling it reject a repeated key.
 */
#include "Managers/RemoteConfig/RemoteConfigDefaults.h"

#include <algorithm>
#include <stdexcept>

namespace Velunor {

RemoteConfigDefaults::RemoteConfigDefaults(std::initializer_list<Entry> entries) {
  for (const Entry& entry : entries) Add(entry.first, entry.second);
}

void RemoteConfigDefaults::Add(std::string key, RemoteConfigValue value) {
  if (Contains(key))
    throw std::invalid_argument("remote configuration defaults: the key \"" + key +
                                "\" is given twice");
  entries_.emplace_back(std::move(key), std::move(value));
}

// The pointer refers into the vector, so a later Add may invalidate it.
const RemoteConfigValue* RemoteConfigDefaults::Find(std::string_view key) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [key](const Entry& e) { return e.first == key; });
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace Velunor
