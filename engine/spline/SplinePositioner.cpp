/*
 * Setters, waking and the per-frame checks all funnel into place(), which samples the spline and
 * remembers the spline and version it used, so frames without a change cost only a comparison.
 */
#include "engine/spline/SplinePositioner.h"

#include "engine/core/Transform.h"
#include "engine/render/ContentFields.h"

namespace engine::spline {

void SplinePositioner::setPosition(double position) {
  position_ = position;
  place();
}

void SplinePositioner::setMode(Mode mode) {
  mode_ = mode;
  place();
}

void SplinePositioner::placeIfChanged() {
  const SplineComputer* s = spline();
  // The pointer is compared as well as the version, since a different spline could carry the same
  // number.
  if (s && (s != placedOn_ || s->version() != placedVersion_)) place();
}

void SplinePositioner::place() {
  const SplineComputer* s = spline();
  // Recorded even when null, so a spline that turns up later differs from it and gets placed on.
  placedOn_ = s;
  if (!s) return;
  placedVersion_ = s->version();
  const SplineSample sample =
      mode_ == Mode::Distance ? s->EvaluateAtDistance(position_) : s->Evaluate(position_);
  if (applyRotation_)
    transform().setPositionAndRotation(sample.position, LookRotation(sample.forward, sample.up));
  else
    transform().setPosition(sample.position);
}

void SplinePositioner::Reflect(content::Fields<SplinePositioner>& f) {
  SplineField(f);
  f.optional("mode", &SplinePositioner::mode_)
      .optional("position", &SplinePositioner::position_)
      .optional("applyRotation", &SplinePositioner::applyRotation_);
  content::EnabledField(f);
}

}  // namespace engine::spline
