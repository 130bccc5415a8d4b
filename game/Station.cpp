/*
 * Runs a platform: its rail points, its sign and arrows, and the passengers placed on it. Content
 * fills the fields through Reflect, Inject supplies the passenger template, and enabling sets up
 * the sign and, the first time, the arrow. The direction is the shared state behind it all: it
 * orders the rail points, picks the sign and arrow, and through the rail points turns the
 * passengers. SetupPeople needs Inject to have run first.
 */
#include "game/Station.h"

#include <iterator>

#include <spdlog/spdlog.h>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/People.h"

namespace Game {

void Station::Reflect(engine::content::Fields<Station>& f) {
  f.optional("_direction", &Station::_direction)
      .required("_railLocatorLeft", &Station::_railLocatorLeft)
      .required("_railLocatorRight", &Station::_railLocatorRight)
      .custom(
          "_peopleLocators", false,
          [](Station& s, const engine::content::Json& value, engine::content::ReadContext& ctx) {
            std::vector<engine::Handle<engine::Transform>> refs;
            engine::content::ReadValue(value, refs, ctx);
            // Reading the field again replaces the earlier places instead of adding to them.
            s._peopleLocators.clear();
            for (size_t i = 0; i < refs.size(); ++i) {
              if (!refs[i]) {
                engine::content::FieldScope scope(ctx, i);
                ctx.fail("a passenger place cannot be null");
              }
              s._peopleLocators.push_back(refs[i].get());
            }
          })
      .optional("_cameraLocator", &Station::_cameraLocator)
      .optional("_arrowForward", &Station::_arrowForward)
      .optional("_arrowBackward", &Station::_arrowBackward);
}

void Station::Inject(engine::di::Container& container) {
  engine::Prefab* prefab = container.Resolve<engine::Prefab>("PeopleTemplate");
  // Aliasing an empty shared_ptr gives a pointer with no reference count, so releasing it never
  // deletes the prefab. A null prefab leaves it false, which SetupPeople checks before use.
  _peopleTemplate = std::shared_ptr<engine::Prefab>(std::shared_ptr<void>(), prefab);
}

void Station::OnEnable() {
  ShowEndSign();
  // The arrow shows from the station's first activation; later activations leave it to the
  // game system, which hides it once the route has begun.
  if (arrowShownOnce_) return;
  arrowShownOnce_ = true;
  ShowTutorialArrow();
}

engine::Vec3 Station::Angle() const { return transform().eulerAngles(); }

std::vector<PeopleRef> Station::Peoples() const { return _peoples; }

const std::vector<engine::Transform*>& Station::PeopleLocators() const { return _peopleLocators; }

std::pair<engine::Vec3, engine::Vec3> Station::StationSplinePositions() const {
  const engine::Transform* left = _railLocatorLeft.get();
  const engine::Transform* right = _railLocatorRight.get();
  if (!left || !right) {
    // With either locator gone, both points fall back to the station's own position, so they
    // coincide and give no direction.
    spdlog::error("Station '{}': a rail locator is missing", gameObject().path());
    const engine::Vec3 p = transform().position();
    return {p, p};
  }
  if (_direction == StationDirection::Backward) return {right->position(), left->position()};
  return {left->position(), right->position()};
}

engine::Vec3 Station::Position() const { return transform().position(); }

engine::Transform* Station::CameraLocator() const { return _cameraLocator.get(); }

void Station::ShowEndSign() {
  // Scenery, not a setting: a platform may carry a sign for each direction at the end the
  // trains use, and only the one for this station's direction stands.
  const StationDirection directions[] = {StationDirection::Forward, StationDirection::Backward};
  const char* names[] = {"SignForward", "SignBackward"};
  for (size_t i = 0; i < std::size(names); ++i)
    if (engine::Transform* sign = transform().find(names[i]))
      sign->gameObject().setActive(_direction == directions[i]);
}

bool Station::IsStartStation() const { return _arrowForward && _arrowBackward; }

// The early return also guards the two dereferences: past it, both arrow handles are known to be
// set.
void Station::ShowTutorialArrow() {
  if (!IsStartStation()) return;
  _arrowForward->setActive(_direction == StationDirection::Forward);
  _arrowBackward->setActive(_direction == StationDirection::Backward);
}

void Station::HideTutorialArrow() {
  if (!IsStartStation()) return;
  _arrowForward->setActive(false);
  _arrowBackward->setActive(false);
}

void Station::SetupPeople(int peopleCount) {
  const auto [first, second] = StationSplinePositions();
  // The look direction runs from the second rail point to the first, against the leaving order, so
  // a Backward station turns its passengers round as well.
  const engine::Quat facing = engine::LookRotation(first - second, engine::kUp);
  if (peopleCount <= 0) return;
  if (!_peopleTemplate) {
    spdlog::error("Station '{}': no passenger template was injected", gameObject().path());
    return;
  }
  if (static_cast<size_t>(peopleCount) > _peopleLocators.size())
    spdlog::error("Station '{}': {} passengers asked for, but only {} places", gameObject().path(),
                  peopleCount, _peopleLocators.size());
  // Asking for more than there are places logs an error but still fills what exists: 6 passengers
  // on 4 places creates 4.
  const int count = std::min(peopleCount, static_cast<int>(_peopleLocators.size()));
  for (int i = 0; i < count; ++i) {
    // At the root of the station's own scene: passengers belong to the stage.
    engine::GameObject& copy = _peopleTemplate->Instantiate(nullptr, gameObject().scene());
    People* people = copy.getComponent<People>();
    if (!people) {
      spdlog::error("Station '{}': the passenger template has no People component",
                    gameObject().path());
      // The useless copy is removed so it does not stay in the scene. The loop ends here because
      // further copies come from the same template.
      engine::GameObject::Destroy(&copy);
      return;
    }
    // Looks repeat in a cycle of four: passengers 0 to 3 get looks 0 to 3, and passenger 5 gets
    // look 1.
    people->AvatarIndex(i % 4);
    people->SetPositionAndRotation(_peopleLocators[static_cast<size_t>(i)]->position(), facing);
    _peoples.emplace_back(people);
  }
}

}  // namespace Game
