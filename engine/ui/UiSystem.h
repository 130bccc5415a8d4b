#pragma once
// The screen-space UI of one run, owned by engine::Engine and reached through current().
//
// It knows the screen (size and safe area, set by the window; tests set it directly), the
// enabled canvases, and where their output goes. In the Input phase, right after the
// pointer is polled, it turns presses into button clicks: a click is the primary pointer
// going down over a button and coming up over the same button, which must still be live
// and interactable. What is "over" follows the draw order: the top-most raycast target
// under the pointer (an Image or Text with raycastTarget on, or a Button) takes the press,
// and the nearest Button on it or above it in the hierarchy gets it; anything drawn on top
// blocks what is beneath. In the Render phase it has every canvas draw into the target.
#include <vector>

#include "engine/core/Object.h"
#include "engine/loop/FrameLoop.h"
#include "engine/ui/Rect.h"

namespace engine::ui {

class Button;
class Canvas;
class UiDrawTarget;

struct ScreenInfo {
  int width = 1080;
  int height = 1920;
  Rect safeArea{0, 0, 1080, 1920};  // screen pixels, bottom-left origin
};

class UiSystem {
 public:
  explicit UiSystem(FrameLoop& loop);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  static UiSystem& current();
  static bool exists();

  const ScreenInfo& screen() const { return screen_; }
  void setScreen(const ScreenInfo& screen) { screen_ = screen; }
  // Null: nothing is drawn (headless runs).
  void setDrawTarget(UiDrawTarget* target) { target_ = target; }

  // Enabled canvases in draw order: by sorting order, then in the order they were enabled.
  const std::vector<Canvas*>& canvases() const;
  void add(Canvas& canvas);
  void remove(Canvas& canvas);

  // The button that a press at `pixel` would go to, or nullptr.
  Button* buttonAt(Vec2 pixel) const;
  // Draws every canvas into `target`, back to front.
  void draw(UiDrawTarget& target) const;

 private:
  void processPointer();

  FrameLoop& loop_;
  FrameLoop::HookId inputHook_ = 0;
  FrameLoop::HookId renderHook_ = 0;
  ScreenInfo screen_;
  UiDrawTarget* target_ = nullptr;
  mutable std::vector<Canvas*> canvases_;  // kept in draw order on every read
  Handle<Button> pressed_;
};

}  // namespace engine::ui
