/*
 * Compile-time list of tag names, offered as single constants and together in All. The content
 * check compares object tags with Stage, People, SplineDrawer, Goal and Obstacle to find the
 * objects it inspects or to report a wrong tag.
 */
#pragma once
// Object tags, fixed at build time. Each constant's value is its own name; content files
// may use no other tag.
#include <array>
#include <string_view>

struct TagsConstant {
  static constexpr std::string_view Untagged = "Untagged";
  static constexpr std::string_view Respawn = "Respawn";
  static constexpr std::string_view Finish = "Finish";
  static constexpr std::string_view EditorOnly = "EditorOnly";
  static constexpr std::string_view MainCamera = "MainCamera";
  static constexpr std::string_view Player = "Player";
  static constexpr std::string_view GameController = "GameController";
  static constexpr std::string_view Undefined = "Undefined";
  static constexpr std::string_view LineDrawer = "LineDrawer";
  static constexpr std::string_view TrainStop = "TrainStop";
  static constexpr std::string_view PeopleDest = "PeopleDest";
  static constexpr std::string_view People = "People";
  static constexpr std::string_view TrainTail = "TrainTail";
  // LayersConstant has a layer of the same name, but tag and layer are set separately: the content
  // check finds the drawing surface by this tag and then requires the layer as well.
  static constexpr std::string_view SplineDrawer = "SplineDrawer";
  static constexpr std::string_view StationDest = "StationDest";
  static constexpr std::string_view Obstacle = "Obstacle";
  static constexpr std::string_view Train = "Train";
  static constexpr std::string_view Stage = "Stage";
  static constexpr std::string_view PickUpPeople = "PickUpPeople";
  static constexpr std::string_view Goal = "Goal";
  // A tag added above has to be added here too, and the size raised with it.
  static constexpr std::array<std::string_view, 20> All{
      Untagged,   Respawn,   Finish,       EditorOnly, MainCamera,  Player,   GameController,
      Undefined,  LineDrawer, TrainStop,   PeopleDest, People,      TrainTail, SplineDrawer,
      StationDest, Obstacle, Train,        Stage,      PickUpPeople, Goal};
};
