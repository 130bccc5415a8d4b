#pragma once
// A station as gameplay sees it: its platform's two rail points in leaving (or arriving)
// order, the places where passengers stand, its camera target, and the passengers it
// created for this stage play. Main thread only.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "game/IPeople.h"

namespace engine {
class Transform;
}

namespace Game {

enum class StationDirection : int32_t { Forward = 0, Backward = 1 };

class IStation {
 public:
  virtual ~IStation() = default;

  // World rotation as Euler degrees, each in [0, 360).
  virtual engine::Vec3 Angle() const = 0;
  // A copy: callers may keep or change it without touching the station.
  virtual std::vector<PeopleRef> Peoples() const = 0;
  virtual const std::vector<engine::Transform*>& PeopleLocators() const = 0;
  // (first, second) rail point in world space; the train leaves from first towards second.
  virtual std::pair<engine::Vec3, engine::Vec3> StationSplinePositions() const = 0;
  virtual engine::Vec3 Position() const = 0;
  virtual engine::Transform* CameraLocator() const = 0;
  virtual void SetupPeople(int peopleCount) = 0;
  virtual void ShowTutorialArrow() = 0;
  virtual void HideTutorialArrow() = 0;
};

}  // namespace Game
