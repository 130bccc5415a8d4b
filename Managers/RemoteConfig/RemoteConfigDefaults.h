#pragma once
// The local defaults handed to remote configuration: keys with values, kept in insertion
// order (the order a platform installs them in), each key at most once.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Managers/RemoteConfig/RemoteConfigValue.h"

namespace Velunor {

class RemoteConfigDefaults {
 public:
  using Entry = std::pair<std::string, RemoteConfigValue>;

  RemoteConfigDefaults() = default;
  // Throws std::invalid_argument on a repeated key, like Add.
  RemoteConfigDefaults(std::initializer_list<Entry> entries);

  // Throws std::invalid_argument naming the key when it is already there.
  void Add(std::string key, RemoteConfigValue value);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // The value under `key`, or nullptr.
  const RemoteConfigValue* Find(std::string_view key) const;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace Velunor
