#include "Managers/Core/Platform.h"

#include <atomic>

namespace Velunor {
namespace {
std::atomic<Platform::Kind> g_kind{Platform::Kind::Desktop};
}

Platform::Kind Platform::Current() { return g_kind.load(); }
void Platform::Set(Kind kind) { g_kind.store(kind); }

std::string_view ToString(Platform::Kind kind) {
  return kind == Platform::Kind::Android ? "Android" : "Desktop";
}

}  // namespace Velunor
