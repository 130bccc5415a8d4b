#pragma once
// Which platform parts the kit creates (each module's own factory). Process-wide,
// set once by the start-up code before any manager starts (tests set it per test).
//   Desktop:    the stubs.
//   Android:    the Android parts on the application's JVM (an Android build).
//   AndroidSim: the same Android parts on a desktop JVM, with doubles of the Android and
//               vendor classes (tests and tools).
// A part that has no Android implementation in this build logs an error and uses the stub.
#include <string_view>

namespace Velunor {

class Platform {
 public:
  enum class Kind { Desktop, Android, AndroidSim };

  static Kind Current();
  static void Set(Kind kind);
  // True in both Android kinds: the factories make the Android parts.
  static bool UsesAndroidParts();
};

std::string_view ToString(Platform::Kind kind);

}  // namespace Velunor
