/*
 * Keeps one process-wide table from contract name to cast, built on first use, which scene
 * bindings query by name.
 */
#include "engine/di/ContractRegistry.h"

#include <map>

namespace engine::di {
namespace {
std::map<std::string, ContractRegistry::Entry, std::less<>>& Table() {
  static std::map<std::string, ContractRegistry::Entry, std::less<>> table;
  return table;
}
}  // namespace

void ContractRegistry::Register(std::string name, ContractCast cast) {
  // Copies the name, because it is still needed as the key below.
  Entry entry{name, cast};
  Table().insert_or_assign(std::move(name), std::move(entry));
}

const ContractRegistry::Entry* ContractRegistry::Find(std::string_view name) {
  auto it = Table().find(name);
  return it == Table().end() ? nullptr : &it->second;
}

}  // namespace engine::di
