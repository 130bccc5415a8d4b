/*
 * Moves an object with the pointer while mouse button 0 is held. Start takes the camera and the
 * node, and Update decides on the press whether the drag belongs to this object, then has Drag
 * follow the pointer until release. Both are held weakly, so Update does nothing once either has
 * been destroyed.
 */
#include "util/Draggable.h"

#include <algorithm>
#include <limits>

#include <spdlog/spdlog.h>
#include <glm/geometric.hpp>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

void Draggable::Start() {
  _camera = context().render().list().mainCamera();
  _transform = &transform();
  if (!_camera)
    spdlog::warn("Draggable on '{}': no main camera, so it cannot be dragged", gameObject().path());
}

void Draggable::Update() {
  if (!_camera || !_transform) return;
  const engine::input::Input& input = context().input();
  // Tests where the button went down, as the pointer may have moved since. The answer then stands
  // until release, with no further hit test.
  if (input.GetMouseButtonDown(0)) dragging_ = IsUnderPointer(input.pressPosition());
  // Comes after the press check, so a press already released by now ends before it moves anything.
  if (!input.GetMouseButton(0)) {
    dragging_ = false;
    return;
  }
  if (dragging_) Drag(input.mousePosition());
}

void Draggable::Drag(engine::Vec2 pointer) {
  const engine::Camera& camera = *_camera;
  engine::Transform& t = *_transform;
  const engine::Vec3 position = t.position();
  // The object's own depth is fed back into the unprojection, so the pointer maps to a point as
  // far from the camera as the object. It is taken anew on each call, because moving in x and z
  // while y stays fixed can change it.
  const float depth = camera.WorldToScreenPoint(position).z;
  const engine::Vec3 target = camera.ScreenToWorldPoint({pointer.x, pointer.y, depth});
  t.setPosition({target.x, position.y, target.z});
}

bool Draggable::IsUnderPointer(engine::Vec2 pointer) const {
  const engine::Camera* camera = _camera.get();
  const engine::Transform* t = _transform.get();
  if (!camera || !t) return false;
  // With a collider the object is under the pointer exactly when the pointer's ray hits it
  // first; only objects without one fall back to their drawn bounds.
  if (gameObject().getComponent<engine::Collider>() != nullptr) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(context(), camera->ScreenPointToRay(pointer), hit,
                                  camera->farClipPlane(),
                                  std::numeric_limits<int>::max()))  // every layer
      return false;
    // Another object's collider in front takes the hit, so the covered object is not picked.
    return &hit.collider->gameObject() == &gameObject();
  }
  const auto* renderer = gameObject().getComponent<engine::MeshRenderer>();
  const engine::Mesh* mesh = renderer ? renderer->drawMesh() : nullptr;
  if (!mesh || mesh->empty()) {
    const engine::Vec3 p = camera->WorldToScreenPoint(t->position());
    return p.z > 0 && glm::distance(engine::Vec2(p.x, p.y), pointer) <= kPickRadius;
  }
  const engine::Mat4 toWorld = t->localToWorldMatrix();
  const engine::Vec3& lo = mesh->boundsMin();
  const engine::Vec3& hi = mesh->boundsMax();
  // Starts inverted, so the first corner in front of the camera sets both ends.
  engine::Vec2 min(std::numeric_limits<float>::max());
  engine::Vec2 max(std::numeric_limits<float>::lowest());
  bool anyInFront = false;
  for (int corner = 0; corner < 8; ++corner) {
    // Bits 0, 1 and 2 choose the high or low side in x, y and z: corner 5 is hi.x, lo.y, hi.z.
    const engine::Vec3 local{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                             corner & 4 ? hi.z : lo.z};
    const engine::Vec3 p =
        camera->WorldToScreenPoint(engine::Vec3(toWorld * engine::Vec4(local, 1)));
    if (p.z <= 0) continue;  // behind the camera: its projection would mirror
    anyInFront = true;
    min = glm::min(min, engine::Vec2(p.x, p.y));
    max = glm::max(max, engine::Vec2(p.x, p.y));
  }
  return anyInFront && pointer.x >= min.x && pointer.x <= max.x && pointer.y >= min.y &&
         pointer.y <= max.y;
}
