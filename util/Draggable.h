#pragma once
// Lets the pointer drag an object across the ground: while a drag that began on the object
// lasts, the pointer is projected to the depth of the object's current screen position and
// the object moves to the projected point's x and z, keeping its own height y.
//
// A drag begins when the pointer goes down over the object: over its collider when it has
// one (the pointer's ray hits that collider first), otherwise over its drawn bounds (the
// screen-space box around the corners of its MeshRenderer's mesh bounds, or, without a
// mesh, within kPickRadius pixels of its projected position). The drag then follows the
// pointer until it is released, even when the pointer leaves the object. The main camera and
// the object's node are taken at start.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

class Draggable final : public engine::Component {
 public:
  static constexpr float kPickRadius = 48;

  bool dragging() const { return dragging_; }
  // Whether `pointer` (screen pixels) is over the object's drawn bounds.
  bool IsUnderPointer(engine::Vec2 pointer) const;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Drag(engine::Vec2 pointer);

  engine::Handle<engine::Camera> _camera;
  engine::Handle<engine::Transform> _transform;
  bool dragging_ = false;
};
