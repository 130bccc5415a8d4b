#pragma once
// Where objects land on the screen: the pixel rectangle (bottom-left origin, as the camera
// and the UI use) covered by everything an object hierarchy draws, taken from the corners
// of each enabled mesh's bounds (in the hierarchy's engine's render list) through a camera. The UI uses it to keep panels off what a
// moment is about; tests use it to check that they stay off.
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"

namespace ScreenBounds {

// Nothing drawn (all inactive, or behind the camera) gives no rectangle.
std::optional<engine::Rect> OfHierarchy(const engine::GameObject& root,
                                        const engine::Camera& camera);
std::optional<engine::Rect> OfAll(const std::vector<engine::Handle<engine::GameObject>>& roots,
                                  const engine::Camera& camera);
engine::Rect Union(const engine::Rect& a, const engine::Rect& b);
// The area the two share (0 when they only touch).
float OverlapArea(const engine::Rect& a, const engine::Rect& b);

}  // namespace ScreenBounds
