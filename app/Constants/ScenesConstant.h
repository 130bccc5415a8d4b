/*
 * Compile-time table pairing each scene name with a build index. The content check walks All and
 * tells stages from other scenes by the prefix "Stage" in the name, so a new stage has to keep
 * that prefix.
 */
#pragma once
// The scene list, fixed at build time. A scene's build index is its place in All.
#include <array>
#include <string_view>

struct ScenesConstant {
  struct Entry {
    std::string_view Name;
    int Index;
  };
  static constexpr Entry Game{"Game", 0};
  static constexpr Entry Stage1{"Stage1", 1};
  static constexpr Entry Stage2{"Stage2", 2};
  static constexpr Entry Stage3{"Stage3", 3};
  static constexpr Entry Stage4{"Stage4", 4};
  static constexpr Entry Stage5{"Stage5", 5};
  static constexpr Entry Stage6{"Stage6", 6};
  static constexpr Entry Stage7{"Stage7", 7};
  static constexpr Entry Stage8{"Stage8", 8};
  static constexpr Entry Stage9{"Stage9", 9};
  static constexpr Entry Stage10{"Stage10", 10};
  static constexpr Entry Stage11{"Stage11", 11};
  static constexpr Entry Stage12{"Stage12", 12};
  static constexpr Entry Stage13{"Stage13", 13};
  static constexpr Entry Stage14{"Stage14", 14};
  static constexpr Entry Stage15{"Stage15", 15};
  // Position and Index are written separately and must be kept in step by hand: All[3] is Stage3,
  // whose Index is 3.
  static constexpr std::array<Entry, 16> All{Game,   Stage1,  Stage2,  Stage3,  Stage4,  Stage5,
                                             Stage6, Stage7,  Stage8,  Stage9,  Stage10, Stage11,
                                             Stage12, Stage13, Stage14, Stage15};
};
