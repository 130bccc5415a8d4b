#pragma once
// A station platform as a scene component. It knows its two rail points, the places where
// passengers stand, its camera target and, on a start station, the two direction arrows.
// Guarantees: the rail points come in leaving order (Backward swaps them); SetupPeople
// creates passengers only from the injected template, at the station's own scene root, so
// they unload with the stage; the arrows are only ever touched on a start station (both
// arrows set), and the one matching the direction shows from the first activation on.
// Main thread only.
#include <memory>
#include <utility>
#include <vector>

#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/di/Container.h"
#include "engine/di/Interfaces.h"
#include "game/IStation.h"

namespace Game {

class Station final : public engine::Component, public IStation, public engine::di::Injectable {
 public:
  // The passenger template arrives as engine::Prefab with id "PeopleTemplate".
  void Inject(engine::di::Container& container) override;

  engine::Vec3 Angle() const override;
  std::vector<PeopleRef> Peoples() const override;
  const std::vector<engine::Transform*>& PeopleLocators() const override;
  std::pair<engine::Vec3, engine::Vec3> StationSplinePositions() const override;
  engine::Vec3 Position() const override;
  engine::Transform* CameraLocator() const override;
  void SetupPeople(int peopleCount) override;
  void ShowTutorialArrow() override;
  void HideTutorialArrow() override;

  bool IsStartStation() const;
  StationDirection Direction() const { return _direction; }

  static void Reflect(engine::content::Fields<Station>& f);

 protected:
  void OnEnable() override;

 private:
  // Stands the platform's "SignForward" or "SignBackward" child (when it has them), the one
  // matching the direction.
  void ShowEndSign();

  // Not owning: whoever bound the template keeps it alive longer than any stage scene.
  std::shared_ptr<engine::Prefab> _peopleTemplate;
  StationDirection _direction = StationDirection::Forward;
  engine::Handle<engine::Transform> _railLocatorLeft;
  engine::Handle<engine::Transform> _railLocatorRight;
  // The locators are the station's own children and live as long as it does, so the
  // interface hands them out as plain pointers.
  std::vector<engine::Transform*> _peopleLocators;
  engine::Handle<engine::Transform> _cameraLocator;
  engine::Handle<engine::GameObject> _arrowForward;
  engine::Handle<engine::GameObject> _arrowBackward;
  std::vector<PeopleRef> _peoples;

  bool arrowShownOnce_ = false;
};

}  // namespace Game
