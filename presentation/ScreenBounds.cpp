/*
 * Projects the mesh bounds of drawn objects through a camera and merges the resulting points into
 * one screen rectangle. OfHierarchy filters the render list down to one root's descendants, OfAll
 * merges several roots, and both grow their result with Union. An empty optional means nothing was
 * projected, which keeps that case apart from a real zero-sized rectangle. OverlapArea measures
 * how far two such rectangles collide.
 */
#include "presentation/ScreenBounds.h"

#include <algorithm>

#include "engine/core/EngineContext.h"
#include "engine/render/Drawable.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

namespace ScreenBounds {
namespace {

// Walks up the parent chain starting at the object itself, so a root counts as lying under itself.
bool Under(const engine::GameObject& object, const engine::GameObject& root) {
  for (const engine::Transform* t = &object.transform(); t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

}  // namespace

std::optional<engine::Rect> OfHierarchy(const engine::GameObject& root,
                                        const engine::Camera& camera) {
  std::optional<engine::Rect> out;
  const engine::EngineContext& context = root.context();
  if (!context.hasRender()) return out;
  for (const engine::render::RenderList::Entry& entry : context.render().list().drawables()) {
    const engine::Drawable* drawable = entry.drawable;
    const engine::Mesh* mesh = drawable->drawMesh();
    if (!mesh || !Under(drawable->gameObject(), root)) continue;
    const engine::Mat4 m = drawable->drawMatrix();
    const engine::Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
    for (int corner = 0; corner < 8; ++corner) {
      // The three low bits of the corner number pick low or high per axis: corner 5 (binary 101)
      // is (hi.x, lo.y, hi.z).
      const engine::Vec3 local((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                               (corner & 4) ? hi.z : lo.z);
      const engine::Vec3 p = camera.WorldToScreenPoint(engine::Vec3(m * engine::Vec4(local, 1)));
      // Corners behind the camera have no meaningful screen position and are left out, so a mesh
      // that straddles the camera is measured by its front corners alone.
      if (p.z <= 0) continue;
      const engine::Rect point{p.x, p.y, 0, 0};
      out = out ? Union(*out, point) : point;
    }
  }
  return out;
}

std::optional<engine::Rect> OfAll(const std::vector<engine::Handle<engine::GameObject>>& roots,
                                  const engine::Camera& camera) {
  std::optional<engine::Rect> out;
  for (const engine::Handle<engine::GameObject>& root : roots) {
    const engine::GameObject* object = root.get();
    // A handle whose object is gone is skipped; the remaining roots still count.
    if (!object) continue;
    if (std::optional<engine::Rect> r = OfHierarchy(*object, camera))
      out = out ? Union(*out, *r) : *r;
  }
  return out;
}

// Works on edges, since widths cannot be merged directly: {0, 0, 2, 2} and {5, 1, 1, 1} give {0,
// 0, 6, 2}, gap included.
engine::Rect Union(const engine::Rect& a, const engine::Rect& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.width, b.x + b.width);
  const float y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

float OverlapArea(const engine::Rect& a, const engine::Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  // Both sides are tested because two negative extents, from rectangles apart on both axes, would
  // multiply to a positive area.
  return w > 0 && h > 0 ? w * h : 0.0f;
}

}  // namespace ScreenBounds
