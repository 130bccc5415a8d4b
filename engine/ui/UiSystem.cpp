#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {
namespace {

// Remembers the last (top-most) raycast target containing a point.
class HitFinder final : public Canvas::Visitor {
 public:
  explicit HitFinder(Vec2 point) : point_(point) {}
  void visit(GameObject& object, const Rect& pixels) override {
    if (!pixels.contains(point_)) return;
    for (const auto& c : object.components()) {
      if (!c->isActiveAndEnabled()) continue;
      const auto* graphic = dynamic_cast<const Graphic*>(c.get());
      if ((graphic && graphic->raycastTarget) || dynamic_cast<const Button*>(c.get())) {
        hit = &object;
        return;
      }
    }
  }
  GameObject* hit = nullptr;

 private:
  Vec2 point_;
};

}  // namespace

UiSystem::UiSystem(FrameLoop& loop) : loop_(loop) {
  // Registered after the input's own hook, so it sees this frame's pointer.
  inputHook_ = loop_.addHook(FrameLoop::Phase::Input, [this] { processPointer(); });
  renderHook_ = loop_.addHook(FrameLoop::Phase::Render, [this] {
    const EngineContext& context = loop_.context();
    if (context.hasRender()) draw(context.render().uiDrawList());
  });
}

UiSystem::~UiSystem() {
  loop_.removeHook(inputHook_);
  loop_.removeHook(renderHook_);
}

void UiSystem::add(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
    canvases_.push_back(&canvas);
}

const std::vector<Canvas*>& UiSystem::canvases() const {
  // Sorting orders may change at any time. An insertion sort keeps equal orders in enabling
  // order, allocates nothing, and is linear on the already sorted list of most frames.
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j)
      std::swap(canvases_[j - 1], canvases_[j]);
  return canvases_;
}

void UiSystem::remove(Canvas& canvas) { std::erase(canvases_, &canvas); }

Button* UiSystem::buttonAt(Vec2 pixel) const {
  HitFinder finder(pixel);
  for (const Canvas* canvas : canvases()) canvas->Visit(finder);
  for (GameObject* o = finder.hit; o;
       o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    // The press bubbles up to the nearest button, and no further than the canvas.
    if (Button* button = o->getComponent<Button>())
      return button->isActiveAndEnabled() && button->interactable() ? button : nullptr;
    if (o->getComponent<Canvas>()) break;
  }
  return nullptr;
}

void UiSystem::draw(render::UiDrawList& list) const {
  for (const Canvas* canvas : canvases()) canvas->Draw(list);
}

void UiSystem::processPointer() {
  if (!loop_.context().hasInput()) return;
  const input::Input& input = loop_.context().input();
  if (input.GetMouseButtonDown(0)) pressed_ = buttonAt(input.pressPosition());
  if (!input.GetMouseButtonUp(0)) return;
  Button* button = pressed_.get();
  pressed_.reset();
  if (button && buttonAt(input.releasePosition()) == button) button->Click();
}

}  // namespace engine::ui
