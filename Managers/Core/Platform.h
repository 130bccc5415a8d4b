#pragma once
// Which platform parts the kit creates (Managers/Platform/PlatformParts.h). Process-wide,
// set once by the start-up code before any manager starts. Only Desktop has parts in this
// build; asking for Android logs an error once per part and uses the stub.
#include <string_view>

namespace Velunor {

class Platform {
 public:
  enum class Kind { Desktop, Android };

  static Kind Current();
  static void Set(Kind kind);
};

std::string_view ToString(Platform::Kind kind);

}  // namespace Velunor
