#pragma once
// The screen-space UI of one run, owned by engine::Engine and reached through its context (ui()).
//
// It keeps the enabled canvases in draw order. In the Input phase, right after the pointer
// is polled, it turns presses into button clicks: a click is the primary pointer going down
// over a button and coming up over the same button, which must still be live and
// interactable. What is "over" follows the draw order: the top-most raycast target under
// the pointer (an Image or Text with raycastTarget on, or a Button) takes the press, and the
// nearest Button on it or above it in the hierarchy gets it; anything drawn on top blocks
// what is beneath. In the Render phase every canvas draws into the run's UI draw list, which
// the renderer shows over the cameras' image. Sizes come from the run's Screen.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/loop/FrameLoop.h"

namespace engine::render {
class UiDrawList;
}

namespace engine::ui {

class Button;
class Canvas;

class UiSystem {
 public:
  explicit UiSystem(FrameLoop& loop);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // Enabled canvases in draw order: by sorting order, then in the order they were enabled.
  const std::vector<Canvas*>& canvases() const;
  void add(Canvas& canvas);
  void remove(Canvas& canvas);

  // The button that a press at `pixel` would go to, or nullptr.
  Button* buttonAt(Vec2 pixel) const;
  // Every canvas into `list`, back to front (the Render phase does this each frame).
  void draw(render::UiDrawList& list) const;

 private:
  void processPointer();

  FrameLoop& loop_;
  FrameLoop::HookId inputHook_ = 0;
  FrameLoop::HookId renderHook_ = 0;
  mutable std::vector<Canvas*> canvases_;  // kept in draw order on every read
  Handle<Button> pressed_;
};

}  // namespace engine::ui
