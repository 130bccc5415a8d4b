/*
 * Keeps a process-wide table of factories, built on first use, from which installers are made by
 * name.
 */
#include "engine/di/Installer.h"

#include <map>

#include <fmt/format.h>

#include "engine/di/Container.h"

namespace engine::di {
namespace {
std::map<std::string, InstallerRegistry::Factory, std::less<>>& Table() {
  static std::map<std::string, InstallerRegistry::Factory, std::less<>> table;
  return table;
}
}  // namespace

void InstallerRegistry::Register(std::string name, Factory factory) {
  Table()[std::move(name)] = std::move(factory);
}

bool InstallerRegistry::Contains(std::string_view name) { return Table().count(name) > 0; }

std::unique_ptr<Installer> InstallerRegistry::Create(std::string_view name) {
  auto it = Table().find(name);
  // A name registered with an empty factory is reported as unknown too, since calling an empty
  // std::function would throw std::bad_function_call instead of an error that names the installer.
  if (it == Table().end() || !it->second)
    throw BindingError(fmt::format("unknown installer '{}'", name));
  std::unique_ptr<Installer> installer = it->second();
  if (!installer)
    throw BindingError(fmt::format("the factory of installer '{}' made nothing", name));
  return installer;
}

}  // namespace engine::di
