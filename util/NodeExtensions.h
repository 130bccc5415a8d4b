#pragma once
// Single-axis shorthands on transforms. Setters change one coordinate, keep the other
// two, and return the transform for chaining.
#include "engine/core/Transform.h"

namespace NodeExtensions {

// World position x.
float X(const engine::Transform& transform);
engine::Transform& SetX(engine::Transform& transform, float x);
// Local position z.
float LocalZ(const engine::Transform& transform);
engine::Transform& SetLocalZ(engine::Transform& transform, float z);

}  // namespace NodeExtensions
