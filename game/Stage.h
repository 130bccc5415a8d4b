#pragma once
// The root component of a stage scene: it names the start and destination stations, the
// passengers waiting along the way and an optional hint for drawing the route. Guarantees:
// every list it hands out is a new one, holding only objects still alive; showing or
// hiding the hint changes nothing when it is absent or already in that state.
// Main thread only.
#include <utility>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/IPeople.h"
#include "game/IStation.h"

namespace Game {

class Station;
class People;

class Stage final : public engine::Component {
 public:
  IStation* StationStart() const;
  IStation* StationDest() const;
  std::vector<PeopleRef> PickupPeoples() const;
  // The start station's rail points, in leaving order.
  std::pair<engine::Vec3, engine::Vec3> StartPoints() const;
  void ShowDrawLineTutorialIfExist();
  void HideDrawLineTutorialIfExist();
  // The stage's draw-line hint, or nullptr.
  engine::GameObject* DrawLineTutorial() const { return _drawLineTutorial.get(); }

  static void Reflect(engine::content::Fields<Stage>& f);

 private:
  engine::Handle<Station> _stationStart;
  engine::Handle<Station> _stationDest;
  std::vector<engine::Handle<People>> _pickupPeoples;
  engine::Handle<engine::GameObject> _drawLineTutorial;
};

}  // namespace Game
