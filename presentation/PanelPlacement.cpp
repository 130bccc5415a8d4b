/*
 * Chooses a panel position by trial: each placement is applied to the real rectangle, its pixel
 * area is measured against the areas to keep clear, and the best one is applied again at the end.
 */
#include "presentation/PanelPlacement.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "presentation/ScreenBounds.h"

void PanelPlacement::Reflect(engine::content::Fields<PanelPlacement>& f) {
  f.optional("_card", &PanelPlacement::_card).optional("_placements", &PanelPlacement::_placements);
}

engine::ui::UIRect* PanelPlacement::card() const {
  return _card ? _card.get() : gameObject().getComponent<engine::ui::UIRect>();
}

void PanelPlacement::Apply(const engine::Vec4& placement, engine::ui::UIRect& rect) const {
  // With both anchors on one point the parent's size does not stretch the panel. The default (0.5,
  // 1, 0, -240) pins its top centre 240 units below the parent's top edge.
  rect.anchorMin = rect.anchorMax = rect.pivot = engine::Vec2(placement.x, placement.y);
  rect.anchoredPosition = engine::Vec2(placement.z, placement.w);
}

int PanelPlacement::Place(const std::vector<engine::Rect>& keepClear,
                          const std::vector<engine::Rect>& preferClear) {
  engine::ui::UIRect* rect = card();
  if (!rect || _placements.empty()) return -1;
  auto covered = [](const engine::Rect& panel, const std::vector<engine::Rect>& areas) {
    float sum = 0;
    // Overlaps are summed per area, so a spot covered by two areas counts twice.
    for (const engine::Rect& area : areas) sum += ScreenBounds::OverlapArea(panel, area);
    return sum;
  };
  int best = 0;
  float bestKeep = std::numeric_limits<float>::max(), bestPrefer = bestKeep;
  for (size_t i = 0; i < _placements.size(); ++i) {
    Apply(_placements[i], *rect);
    const engine::Rect panel = rect->pixelRect();
    const float keep = covered(panel, keepClear), prefer = covered(panel, preferClear);
    // `prefer` only breaks exact ties in `keep`, typically when both are 0: with 500 against 200
    // the second wins. A full tie keeps the earlier placement.
    if (keep < bestKeep || (keep == bestKeep && prefer < bestPrefer)) {
      best = static_cast<int>(i);
      bestKeep = keep;
      bestPrefer = prefer;
    }
  }
  // The loop leaves the panel at the last placement tried, so the winner has to be applied again.
  Apply(_placements[static_cast<size_t>(best)], *rect);
  return best;
}
