#pragma once
// Scene text for station tests: copies of the shipped station prefabs with the Station
// component a stage scene adds to them, and stage roots.
#include <fmt/format.h>

#include <string>

namespace stationtest {

struct StationCopy {
  std::string prefab = "StationStart";
  std::string id = "start";
  std::string direction = "Forward";
  int places = 10;
  bool arrowForward = true;
  bool arrowBackward = true;
  std::string position = "[0, 0, 0]";
  std::string rotation = "[0, 0, 0]";
  bool active = true;
};

// One object entry of a scene's "objects" array.
inline std::string StationJson(const StationCopy& s) {
  std::string places;
  for (int i = 0; i < s.places; ++i)
    places += fmt::format("{}\"{}/PeopleLocators/P{}\"", i ? ", " : "", s.id, i);
  std::string arrows;
  if (s.arrowForward) arrows += fmt::format(R"(, "_arrowForward": "{}/ArrowForward")", s.id);
  if (s.arrowBackward) arrows += fmt::format(R"(, "_arrowBackward": "{}/ArrowBackward")", s.id);
  return fmt::format(
      R"({{"prefab": "{prefab}", "id": "{id}", "name": "{id}", "active": {active},
          "position": {position}, "rotation": {rotation},
          "components": [{{"type": "Station", "_direction": "{direction}",
            "_railLocatorLeft": "{id}/RailLocatorLeft", "_railLocatorRight": "{id}/RailLocatorRight",
            "_peopleLocators": [{places}], "_cameraLocator": "{id}/CameraLocator"{arrows}}}]}})",
      fmt::arg("prefab", s.prefab), fmt::arg("id", s.id), fmt::arg("active", s.active),
      fmt::arg("position", s.position), fmt::arg("rotation", s.rotation),
      fmt::arg("direction", s.direction), fmt::arg("places", places), fmt::arg("arrows", arrows));
}

inline std::string SceneJson(const std::string& objects) {
  return "{\"objects\": [" + objects + "]}";
}

}  // namespace stationtest
