/*
 * Keeps one process-wide, mutex-guarded table from type to readable name, filled by registration
 * or, on first request, by demangling.
 */
#include "engine/core/TypeNames.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {
struct Table {
  std::mutex mutex;
  std::unordered_map<std::type_index, std::string> names;
};
// Built on first use, so names can be registered during static initialization whatever the order.
Table& table() {
  static Table t;
  return t;
}
}  // namespace

void TypeNames::Register(std::type_index type, std::string name) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // Replaces an earlier entry, including a demangled name that Of() has cached.
  t.names[type] = std::move(name);
}

const std::string& TypeNames::Of(std::type_index type) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.names.find(type);
  if (it == t.names.end()) it = t.names.emplace(type, Demangle(type.name())).first;
  return it->second;  // node-based map: references stay valid
}

std::string TypeNames::Demangle(const char* mangled) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter; on failure the
  // mangled name is returned.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                             std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

}  // namespace engine
