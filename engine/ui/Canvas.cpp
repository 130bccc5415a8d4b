/*
 * Turns the screen size into a scale factor and a root rectangle, then walks the object tree and
 * hands the pixel rectangles of live objects to a visitor. Drawing is one such visitor; other code
 * can pass its own to Visit. Layout stays in canvas units all the way down, and only the rectangle
 * handed over is scaled. Enabling adds the canvas to the UI system and disabling removes it.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

void Canvas::Reflect(content::Fields<Canvas>& f) {
  f.optional("referenceResolution", &Canvas::referenceResolution)
      .optional("screenMatchMode", &Canvas::screenMatchMode)
      .optional("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .optional("sortingOrder", &Canvas::sortingOrder);
}

// With the default 1080 x 1920 on a 1536 x 2048 screen the ratios are about 1.42 and 1.07: Expand
// takes 1.07, a match of 0 takes 1.42. A reference side of zero or less gives 1 before it can
// reach the divisions.
float Canvas::scaleFactor() const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const Screen& screen = context().render().screen();
  const float byWidth = std::log2(static_cast<float>(screen.width()) / referenceResolution.x);
  const float byHeight = std::log2(static_cast<float>(screen.height()) / referenceResolution.y);
  if (screenMatchMode == ScreenMatchMode::Expand) return std::exp2(std::min(byWidth, byHeight));
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(byWidth + (byHeight - byWidth) * match);
}

Rect Canvas::rect() const {
  const Screen& screen = context().render().screen();
  const float scale = scaleFactor();
  return {0, 0, static_cast<float>(screen.width()) / scale,
          static_cast<float>(screen.height()) / scale};
}

void Canvas::Visit(Visitor& visitor) const {
  // Ancestors are checked once here, so the recursion need only test activeSelf.
  if (!gameObject().activeInHierarchy()) return;
  visit(gameObject(), rect(), scaleFactor(), visitor);
}

void Canvas::visit(GameObject& object, const Rect& parentUnits, float scale,
                   Visitor& visitor) const {
  if (!object.activeSelf()) return;
  Rect units = parentUnits;
  // The canvas's own object keeps the whole screen even if it has a UIRect; an object without one
  // passes its parent's rectangle on.
  if (&object != &gameObject())
    if (const UIRect* r = object.getComponent<UIRect>()) units = r->computeRect(parentUnits);
  visitor.visit(object, ScaleRect(units, scale));
  for (Transform* child : object.transform().children()) {
    GameObject& c = child->gameObject();
    if (c.getComponent<Canvas>()) continue;  // draws itself, as a root
    visit(c, units, scale, visitor);
  }
}

void Canvas::Draw(render::UiDrawList& list) const {
  class Drawer final : public Visitor {
   public:
    Drawer(render::UiDrawList& list, float scale) : list_(list), scale_(scale) {}
    void visit(GameObject& object, const Rect& pixels) override {
      for (const auto& c : object.components())
        if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->isActiveAndEnabled())
          g->draw(list_, pixels, scale_);
    }

   private:
    render::UiDrawList& list_;
    float scale_;
  } drawer(list, scaleFactor());
  Visit(drawer);
}

void Canvas::OnEnable() {
  if (!context().hasUi()) return;
  context().ui().add(*this);
  // Remembered so that OnDisable removes only a canvas that was added.
  registered_ = true;
}

void Canvas::OnDisable() {
  if (registered_ && context().hasUi()) context().ui().remove(*this);
  registered_ = false;
}

}  // namespace engine::ui
