#pragma once
// Keeps a UI rectangle on the Screen's safe area (the part free of notches and system
// bars). Every frame it reads the safe area s of a w x h screen; when s differs from the one
// it applied last (nothing at first), it sets the rectangle's anchors to
// (s.x / w, s.y / h) - ((s.x + s.width) / w, (s.y + s.height) / h) and leaves its offsets,
// so a rectangle with zero offsets fills the safe area exactly.
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/ui/UIRect.h"

namespace engine::ui {

class SafeArea : public Component {
 public:
  // The rectangle to fit; none: the UIRect on this object.
  Handle<UIRect> content;
  const Rect& lastSafeArea() const { return lastSafeArea_; }

  static void Reflect(content::Fields<SafeArea>& f) { f.optional("content", &SafeArea::content); }

 protected:
  void Update() override;

 private:
  Rect lastSafeArea_;
};

}  // namespace engine::ui
