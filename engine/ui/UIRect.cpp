/*
 * Works out a rectangle by climbing to the nearest ancestor that has one and applying the anchors,
 * size and pivot inside it. The climb recurses through rect() until it meets a canvas or runs out
 * of parents. Nothing is cached, so a moved parent shows in the next call, and each call costs a
 * walk up the hierarchy.
 */
#include "engine/ui/UIRect.h"

#include "engine/core/GameObject.h"
#include "engine/core/EngineContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {
namespace {

const GameObject* ParentOf(const GameObject& object) {
  const Transform* parent = object.transform().parent();
  return parent ? &parent->gameObject() : nullptr;
}

// The rectangle children of `object` are laid out in (canvas units); the whole screen for
// no object.
Rect ParentRectOf(const Screen& screen, const GameObject* object) {
  // Canvas is tested first because on an object with both components the canvas rectangle wins.
  for (; object; object = ParentOf(*object)) {
    if (const Canvas* canvas = object->getComponent<Canvas>()) return canvas->rect();
    if (const UIRect* r = object->getComponent<UIRect>()) return r->rect();
  }
  // Without a canvas one unit is one pixel, which matches the factor of 1 in pixelRect().
  return {0, 0, static_cast<float>(screen.width()), static_cast<float>(screen.height())};
}

}  // namespace

void UIRect::Reflect(content::Fields<UIRect>& f) {
  f.optional("anchorMin", &UIRect::anchorMin)
      .optional("anchorMax", &UIRect::anchorMax)
      .optional("anchoredPosition", &UIRect::anchoredPosition)
      .optional("sizeDelta", &UIRect::sizeDelta)
      .optional("pivot", &UIRect::pivot);
}

Rect UIRect::computeRect(const Rect& parent) const {
  const Vec2 origin{parent.x, parent.y};
  const Vec2 extent{parent.width, parent.height};
  const Vec2 low = origin + anchorMin * extent;
  const Vec2 high = origin + anchorMax * extent;
  const Vec2 size = high - low + sizeDelta;
  // With the defaults in a 1080 x 1920 parent, low and high are both (540, 960) and the size is
  // (100, 100), so the corner lands at (490, 910).
  const Vec2 corner = glm::mix(low, high, pivot) + anchoredPosition - pivot * size;
  return {corner.x, corner.y, size.x, size.y};
}

Rect UIRect::rect() const {
  if (const Canvas* own = gameObject().getComponent<Canvas>()) return own->rect();
  return computeRect(ParentRectOf(context().render().screen(), ParentOf(gameObject())));
}

Rect UIRect::pixelRect() const {
  const Canvas* c = canvas();
  return ScaleRect(rect(), c ? c->scaleFactor() : 1.0f);
}

Canvas* UIRect::canvas() const {
  for (const GameObject* o = &gameObject(); o; o = ParentOf(*o))
    if (Canvas* c = o->getComponent<Canvas>()) return c;
  return nullptr;
}

}  // namespace engine::ui
