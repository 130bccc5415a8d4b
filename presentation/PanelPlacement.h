#pragma once
// Puts a panel where it leaves a moment in view. The panel's rectangle (`_card`, default the
// UIRect on this object) has a few authored placements, each an anchor point in its parent
// (0 to 1 across and up; the pivot follows it, so anchor 1 puts the panel's own top or right
// edge there) and an offset from it in canvas units: [anchorX, anchorY, offsetX, offsetY].
// Place() tries them in order and keeps the first that covers the least of what must stay
// clear (`keepClear`, screen pixels), then the least of what had better stay clear
// (`preferClear`).
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIRect.h"

class PanelPlacement final : public engine::Component {
 public:
  std::vector<engine::Vec4> _placements{{0.5f, 1.0f, 0.0f, -240.0f}, {0.5f, 0.0f, 0.0f, 260.0f}};

  // Returns the index of the placement chosen; -1 when there is no card to move.
  int Place(const std::vector<engine::Rect>& keepClear,
            const std::vector<engine::Rect>& preferClear = {});
  engine::ui::UIRect* card() const;

  static void Reflect(engine::content::Fields<PanelPlacement>& f);

 private:
  void Apply(const engine::Vec4& placement, engine::ui::UIRect& rect) const;
  engine::Handle<engine::ui::UIRect> _card;
};
