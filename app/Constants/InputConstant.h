#pragma once
// Input axis names of the project. The game reads the pointer directly and uses none of
// them; they are kept so tools and tests see the whole project table.
#include <array>
#include <string_view>

struct InputConstant {
  static constexpr std::array<std::string_view, 11> All{
      "Horizontal", "Vertical", "Fire1",  "Fire2",  "Fire3", "Jump",
      "Mouse X",    "Mouse Y",  "Mouse ScrollWheel", "Submit", "Cancel"};
};

// The project has no animator controllers and no audio mixers.
struct AnimatorsConstant {};
struct AudioMixersConstant {};
