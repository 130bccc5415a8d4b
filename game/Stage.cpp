/*
 * Gives other code the stage's stations, waiting passengers and drawing hint. Reflect binds the
 * authored references, and the accessors resolve their handles anew on each call, so an object
 * destroyed after loading turns up as null or is left out of a list.
 */
#include "game/Stage.h"

#include <spdlog/spdlog.h>

#include "game/People.h"
#include "game/Station.h"
#include "util/SceneObjectExtensions.h"

namespace Game {

void Stage::Reflect(engine::content::Fields<Stage>& f) {
  f.required("_stationStart", &Stage::_stationStart)
      .required("_stationDest", &Stage::_stationDest)
      .optional("_pickupPeoples", &Stage::_pickupPeoples)
      .optional("_drawLineTutorial", &Stage::_drawLineTutorial);
}

IStation* Stage::StationStart() const { return _stationStart.get(); }

IStation* Stage::StationDest() const { return _stationDest.get(); }

std::vector<PeopleRef> Stage::PickupPeoples() const {
  std::vector<PeopleRef> out;
  out.reserve(_pickupPeoples.size());
  // Dead handles are skipped, so the result can be shorter than the authored list, but it keeps
  // that list's order.
  for (const engine::Handle<People>& people : _pickupPeoples)
    if (People* p = people.get()) out.emplace_back(p);
  return out;
}

std::pair<engine::Vec3, engine::Vec3> Stage::StartPoints() const {
  if (const Station* start = _stationStart.get()) return start->StationSplinePositions();
  // Without a start station the caller gets a default pair and the log names the stage.
  spdlog::error("Stage '{}': no start station", gameObject().path());
  return {};
}

void Stage::ShowDrawLineTutorialIfExist() {
  if (engine::GameObject* tutorial = _drawLineTutorial.get())
    SceneObjectExtensions::Show(*tutorial);
}

void Stage::HideDrawLineTutorialIfExist() {
  if (engine::GameObject* tutorial = _drawLineTutorial.get())
    SceneObjectExtensions::Hide(*tutorial);
}

}  // namespace Game
