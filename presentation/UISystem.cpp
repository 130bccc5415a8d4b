#include "presentation/UISystem.h"

#include "engine/input/Input.h"
#include "engine/rx/FrameStreams.h"
#include "util/SceneObjectExtensions.h"

using engine::rx::Unit;

namespace {
engine::Handle<engine::GameObject> ObjectOf(engine::ui::UIRect* rect) {
  return rect ? engine::Handle<engine::GameObject>(&rect->gameObject()) : nullptr;
}
void Show(const engine::Handle<engine::GameObject>& object) {
  if (engine::GameObject* go = object.get()) SceneObjectExtensions::Show(*go);
}
void Hide(const engine::Handle<engine::GameObject>& object) {
  if (engine::GameObject* go = object.get()) SceneObjectExtensions::Hide(*go);
}
}  // namespace

void UISystem::Inject(engine::di::Container& container) {
  _nextButton = container.Resolve<engine::ui::Button>("Succeeded");
  _buttonReset = container.Resolve<engine::ui::Button>("ButtonReset");
  MoveTutorial(container.Resolve<engine::ui::UIRect>("MoveTutorial"));
  DrawTutorial(container.Resolve<engine::ui::UIRect>("DrawTutorial"));
  Succeeded(container.Resolve<engine::ui::UIRect>("Succeeded"));
  Failed(container.Resolve<engine::ui::UIRect>("Failed"));
}

void UISystem::MoveTutorial(engine::ui::UIRect* rect) { _moveTutorial = ObjectOf(rect); }
void UISystem::DrawTutorial(engine::ui::UIRect* rect) { _drawTutorial = ObjectOf(rect); }
void UISystem::Succeeded(engine::ui::UIRect* rect) { _succeeded = ObjectOf(rect); }
void UISystem::Failed(engine::ui::UIRect* rect) { _failed = ObjectOf(rect); }

void UISystem::ShowMoveTutorial() { Show(_moveTutorial); }
void UISystem::HideMoveTutorial() { Hide(_moveTutorial); }
void UISystem::ShowDrawTutorial() { Show(_drawTutorial); }
void UISystem::HideDrawTutorial() { Hide(_drawTutorial); }
void UISystem::ShowSuccess() { Show(_succeeded); }
void UISystem::HideSuccess() { Hide(_succeeded); }
void UISystem::ShowFail() { Show(_failed); }
void UISystem::HideFail() { Hide(_failed); }

void UISystem::ShowResetButton() {
  if (engine::ui::Button* b = _buttonReset.get()) SceneObjectExtensions::Show(b->gameObject());
}
void UISystem::HideResetButton() {
  if (engine::ui::Button* b = _buttonReset.get()) SceneObjectExtensions::Hide(b->gameObject());
}

engine::rx::Observable<Unit> UISystem::TapScreen() const {
  return engine::rx::EveryUpdate()
      .Where([](int64_t) { return engine::input::Input::current().GetMouseButtonDown(0); })
      .AsUnitObservable();
}

engine::rx::Observable<Unit> UISystem::ResetButtonClick() const {
  engine::ui::Button* button = _buttonReset.get();
  return button ? button->OnClick() : engine::rx::Never<Unit>();
}
