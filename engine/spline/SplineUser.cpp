/*
 * Looks the spline up lazily: until one is assigned, each call that finds the handle empty
 * searches the object again, so a component added later is found.
 */
#include "engine/spline/SplineUser.h"

#include "engine/core/GameObject.h"

namespace engine::spline {

SplineComputer* SplineUser::spline() const {
  if (!assigned_ && !spline_) spline_ = gameObject().getComponent<SplineComputer>();
  return spline_.get();
}

void SplineUser::assignSpline(SplineComputer* spline) {
  spline_ = spline;
  assigned_ = true;
}

void SplineUser::setSpline(SplineComputer* spline) {
  assignSpline(spline);
  onSplineChanged();
}

}  // namespace engine::spline
