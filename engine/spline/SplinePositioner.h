#pragma once
// Holds its object at a point of a spline: a distance from the start (Distance mode, the
// default) or a percent. Placement happens at once when the position or the spline is set,
// on wake, and whenever the spline's version changes (checked in Update and LateUpdate).
// Distances before the start or past the end clamp to the ends. The rotation looks along
// the curve with the spline's up (unless applyRotation is off). Without a spline the object
// is left where it is.
#include <cstdint>
#include <limits>

#include "engine/content/Registry.h"
#include "engine/spline/SplineUser.h"

namespace engine::spline {

class SplinePositioner : public SplineUser {
 public:
  enum class Mode { Percent, Distance };

  double position() const { return position_; }
  void setPosition(double position);
  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  bool applyRotation() const { return applyRotation_; }
  void setApplyRotation(bool apply) { applyRotation_ = apply; }

  static void Reflect(content::Fields<SplinePositioner>& f);

 protected:
  void Awake() override { place(); }
  void Update() override { placeIfChanged(); }
  void LateUpdate() override { placeIfChanged(); }
  void onSplineChanged() override { place(); }

 private:
  void place();
  void placeIfChanged();

  Mode mode_ = Mode::Distance;
  double position_ = 0;
  bool applyRotation_ = true;
  const SplineComputer* placedOn_ = nullptr;
  uint64_t placedVersion_ = std::numeric_limits<uint64_t>::max();
};

}  // namespace engine::spline
