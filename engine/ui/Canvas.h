#pragma once
// The root of a screen-space UI tree. Its rectangle is the whole Screen, measured in
// canvas units: the screen in pixels divided by the scale factor, which fits the reference
// resolution (1080 x 1920) to the screen by width, by height or in between
// (matchWidthOrHeight 0 = width, 1 = height; the factor is blended in log space, so
// halving the width and doubling the height at 0.5 keeps it at 1), or by whichever of the
// two is smaller (Expand: the whole reference area stays on screen, so a tablet's wider
// screen gets room at the sides instead of a layout blown up past its height; a phone taller
// than the reference fits by width as before). Descendant objects with
// a UIRect are laid out inside it; a descendant with its own Canvas starts a tree of its
// own. Objects that are inactive (themselves or above) are neither drawn nor clickable.
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::render {
class UiDrawList;
}

namespace engine::ui {

enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080, 1920};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;
  int sortingOrder = 0;

  float scaleFactor() const;
  // The screen in canvas units, origin (0, 0).
  Rect rect() const;

  // The camera that renders this canvas (a render component); kept as a weak handle.
  void setWorldCamera(Component* camera) { camera_ = camera; }
  Component* worldCamera() const { return camera_.get(); }

  // Visits the tree in draw order (parents before children, siblings in order) with every
  // live object's rectangle in screen pixels.
  class Visitor {
   public:
    virtual ~Visitor() = default;
    virtual void visit(GameObject& object, const Rect& pixels) = 0;
  };
  void Visit(Visitor& visitor) const;
  void Draw(render::UiDrawList& list) const;

  static void Reflect(content::Fields<Canvas>& f);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void visit(GameObject& object, const Rect& parentUnits, float scale, Visitor& visitor) const;

  Handle<Component> camera_;
  bool registered_ = false;
};

}  // namespace engine::ui
