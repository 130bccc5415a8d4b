/*
 * Turns the screen's safe area into anchor fractions, doing the work only when that area changes.
 */
#include "engine/ui/SafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"

namespace engine::ui {

void SafeArea::Update() {
  const Screen& screen = Screen::current();
  const Rect s = screen.safeArea();
  if (s == lastSafeArea_) return;
  lastSafeArea_ = s;
  UIRect* r = content ? content.get() : gameObject().getComponent<UIRect>();
  if (!r) return;
  const float w = static_cast<float>(screen.width());
  const float h = static_cast<float>(screen.height());
  // A safe area of (0, 100, 1000, 1800) on a 1000 x 2000 screen gives (0, 0.05) to (1, 0.95).
  r->anchorMin = {s.x / w, s.y / h};
  r->anchorMax = {(s.x + s.width) / w, (s.y + s.height) / h};
}

}  // namespace engine::ui
