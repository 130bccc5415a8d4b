/*
 * One atomic holds the platform kind and starts as Desktop, so a query made before Set selects the
 * stubs.
 */
#include "Managers/Core/Platform.h"

#include <atomic>

namespace Velunor {
namespace {
std::atomic<Platform::Kind> g_kind{Platform::Kind::Desktop};
}

Platform::Kind Platform::Current() { return g_kind.load(); }
void Platform::Set(Kind kind) { g_kind.store(kind); }

bool Platform::UsesAndroidParts() {
  const Kind kind = Current();
  return kind == Kind::Android || kind == Kind::AndroidSim;
}

std::string_view ToString(Platform::Kind kind) {
  switch (kind) {
    case Platform::Kind::Android:
      return "Android";
    case Platform::Kind::AndroidSim:
      return "AndroidSim";
    case Platform::Kind::Desktop:
      // Shares the final return, which also gives a value outside the enum a text.
      break;
  }
  return "Desktop";
}

}  // namespace Velunor
