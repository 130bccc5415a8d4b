/*
 * Polls the screen's safe area and, when it changes, rewrites a UI rectangle's anchors as
 * fractions of the screen size.
 */
#include "presentation/SafeAreaFitter.h"

#include <spdlog/spdlog.h>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

std::optional<engine::Rect> SafeAreaFitter::_safeArea;

void SafeAreaFitter::Update() {
  const engine::Screen& screen = context().render().screen();
  const engine::Rect s = screen.safeArea();
  if (s == lastSafeArea) return;
  engine::ui::UIRect* content =
      safeAreaContent ? safeAreaContent.get() : gameObject().getComponent<engine::ui::UIRect>();
  if (!content) {
    if (!warnedMissing_)
      spdlog::warn("SafeAreaFitter on '{}': no safeAreaContent and no UIRect on the object",
                   gameObject().path());
    warnedMissing_ = true;
    return;
  }
  // Recorded only once a rectangle is found, so a missing one is looked for again on the next
  // frame, while the flag above limits the warning to one.
  lastSafeArea = s;
  const float w = static_cast<float>(screen.width());
  const float h = static_cast<float>(screen.height());
  // On a 1000 x 2000 screen, a safe area at (0, 100) of 1000 x 1800 gives anchors (0, 0.05) and
  // (1, 0.95).
  content->anchorMin = {s.x / w, s.y / h};
  content->anchorMax = {(s.x + s.width) / w, (s.y + s.height) / h};
}
