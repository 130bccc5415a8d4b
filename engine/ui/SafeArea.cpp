#include "engine/ui/SafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

void SafeArea::Update() {
  if (!UiSystem::exists()) return;
  const ScreenInfo& screen = UiSystem::current().screen();
  const Rect& s = screen.safeArea;
  if (s == lastSafeArea_ || screen.width <= 0 || screen.height <= 0) return;
  lastSafeArea_ = s;
  UIRect* r = content ? content.get() : gameObject().getComponent<UIRect>();
  if (!r) return;
  const float w = static_cast<float>(screen.width);
  const float h = static_cast<float>(screen.height);
  r->anchorMin = {s.x / w, s.y / h};
  r->anchorMax = {(s.x + s.width) / w, (s.y + s.height) / h};
}

}  // namespace engine::ui
