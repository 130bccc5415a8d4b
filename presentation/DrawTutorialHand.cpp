/*
 * Loops a hand over a path of world points: it presses, moves along the path, rests at the end and
 * starts again. SetPath stores the points with their running lengths and restarts the clock; each
 * LateUpdate turns the elapsed time into a phase, the phase into a point through PointAt, and that
 * point into a position inside the parent rectangle.
 */
#include "presentation/DrawTutorialHand.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

namespace {
// Parts of one loop, as fractions of the period.
constexpr float kPressEnd = 0.18f;
constexpr float kTraceEnd = 0.78f;

float SmoothStep(float t) { return t * t * (3 - 2 * t); }
}  // namespace

void DrawTutorialHand::Reflect(engine::content::Fields<DrawTutorialHand>& f) {
  f.optional("_period", &DrawTutorialHand::_period).optional("_slide", &DrawTutorialHand::_slide);
}

// An untraced path shrinks to a straight piece from its first point towards its last: ends at 0
// and 10 with a _slide of 0.3 give 0 to 3.
void DrawTutorialHand::SetPath(std::vector<engine::Vec3> path, bool traced) {
  path_ = std::move(path);
  traced_ = traced;
  if (!traced_ && path_.size() >= 2) {
    // Only the first stretch towards the destination.
    path_ = {path_.front(), glm::mix(path_.front(), path_.back(), _slide)};
  }
  lengths_.assign(path_.size(), 0.0f);
  for (size_t i = 1; i < path_.size(); ++i)
    lengths_[i] = lengths_[i - 1] + glm::length(path_[i] - path_[i - 1]);
  start_ = context().time().time();
}

void DrawTutorialHand::OnEnable() { start_ = context().time().time(); }

// Finds the stretch holding the wanted length: with running lengths 0, 4, 8 and t 0.75, 6 falls
// halfway along the second. Repeated points give a zero span, which must not be divided by.
engine::Vec3 DrawTutorialHand::PointAt(float t) const {
  if (path_.empty()) return engine::Vec3(0, 0, 0);
  const float total = lengths_.back();
  if (path_.size() == 1 || total <= 0) return path_.front();
  const float at = std::clamp(t, 0.0f, 1.0f) * total;
  size_t i = 1;
  while (i + 1 < path_.size() && lengths_[i] < at) ++i;
  const float span = lengths_[i] - lengths_[i - 1];
  const float f = span > 0 ? (at - lengths_[i - 1]) / span : 0.0f;
  return glm::mix(path_[i - 1], path_[i], f);
}

void DrawTutorialHand::LateUpdate() {
  auto* rect = gameObject().getComponent<engine::ui::UIRect>();
  const engine::Camera* camera = context().render().list().mainCamera();
  if (!rect || !camera || path_.empty() || _period <= 0) return;
  const double elapsed = context().time().time() - start_;
  phase_ = static_cast<float>(std::fmod(std::max(0.0, elapsed), static_cast<double>(_period)) / _period);

  // Press: the finger dips (shrinks) and comes back; trace: it moves along the path; rest:
  // it waits at the end, then jumps back to the start.
  float along = 0, scale = 1;
  if (phase_ < kPressEnd) {
    const float p = phase_ / kPressEnd;
    // Half a sine wave: full size at both ends, 0.82 in the middle of the press.
    scale = 1.0f - 0.18f * std::sin(p * 3.14159265f);
  } else if (phase_ < kTraceEnd) {
    along = SmoothStep((phase_ - kPressEnd) / (kTraceEnd - kPressEnd));
    scale = 0.92f;
  } else {
    along = 1;
  }
  world_ = PointAt(along);
  const engine::Vec3 screen = camera->WorldToScreenPoint(world_);

  const engine::Transform* parent = gameObject().transform().parent();
  const auto* parentRect = parent ? parent->gameObject().getComponent<engine::ui::UIRect>() : nullptr;
  const engine::ui::Canvas* canvas = rect->canvas();
  const float factor = canvas ? canvas->scaleFactor() : 1.0f;
  if (!parentRect || factor <= 0) return;
  const engine::Rect origin = parentRect->pixelRect();
  rect->anchorMin = rect->anchorMax = engine::Vec2(0, 0);
  // Screen pixels become canvas units from the parent's corner: x 600 with an origin of 100 and a
  // factor of 2 gives 250.
  rect->anchoredPosition = engine::Vec2((screen.x - origin.x) / factor, (screen.y - origin.y) / factor);
  // The drawn parts hang on the hand's rectangle by their anchors, so they follow its size.
  if (baseSize_.x <= 0) baseSize_ = rect->sizeDelta;
  // Scales the size remembered from the first update, so the shrinking does not build up from
  // frame to frame.
  rect->sizeDelta = baseSize_ * scale;
}
