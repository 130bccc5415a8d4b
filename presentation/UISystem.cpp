/*
 * Switches the game's panels and reset button on and off, and turns taps and clicks into event
 * streams. Inject binds the scene objects and has to run first. The focus setters only store
 * objects; a later Show call measures them on screen, hands the rectangles to the panel's
 * placement and then makes the panel visible. Panels are held through handles, so calls for one
 * that is unbound or gone do nothing.
 */
#include "presentation/UISystem.h"

#include "engine/core/EngineContext.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/rx/FrameStreams.h"
#include "presentation/DrawTutorialHand.h"
#include "presentation/PanelPlacement.h"
#include "presentation/ScreenBounds.h"
#include "services/SoundService.h"
#include "util/SceneObjectExtensions.h"

using engine::rx::Unit;

namespace {
// A null rectangle becomes an empty handle, which Show, Hide and Place all accept as nothing to
// do.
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
  _engine = container.Resolve<engine::EngineContext>();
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

// Replaces both lists together. A tutorial already on screen stays where it is until it is shown
// again, since placement happens only in the Show calls.
void UISystem::SetTutorialFocus(Objects keepClear, Objects preferClear) {
  _tutorialKeepClear = std::move(keepClear);
  _tutorialPreferClear = std::move(preferClear);
}

void UISystem::SetDrawGuide(std::vector<engine::Vec3> path, bool traced) {
  engine::GameObject* tutorial = _drawTutorial.get();
  if (!tutorial) return;
  // The search passes true to take in inactive children too, as the guide may be set while the
  // tutorial is still hidden.
  if (auto* hand = tutorial->getComponentInChildren<DrawTutorialHand>(true))
    hand->SetPath(std::move(path), traced);
}

// Turns the named objects into padded screen rectangles and lets the panel choose its spot from
// them. Without a panel, a main camera or a placement component, the panel keeps its current
// position.
void UISystem::Place(const engine::Handle<engine::GameObject>& panel, const Objects& keepClear,
                     const Objects& preferClear) {
  engine::GameObject* go = panel.get();
  const engine::Camera* camera =
      _engine && _engine->hasRender() ? _engine->render().list().mainCamera() : nullptr;
  if (!go || !camera) return;
  auto* placement = go->getComponentInChildren<PanelPlacement>(true);
  if (!placement) return;
  // A margin around each object: dancing riders and settling wreckage move a little.
  auto areas = [camera](const Objects& objects) {
    std::vector<engine::Rect> out;
    // Objects that are gone or draw nothing in front of the camera add no rectangle, so the lists
    // can be shorter than the input, or empty.
    for (const engine::Handle<engine::GameObject>& object : objects)
      if (const engine::GameObject* o = object.get())
        if (auto r = ScreenBounds::OfHierarchy(*o, *camera)) {
          // The margin is 2% of the camera's pixel height on each side: at 1920 pixels it is 38.4,
          // so a rectangle 100 wide grows to 176.8.
          const float m = 0.02f * static_cast<float>(camera->pixelHeight());
          out.push_back({r->x - m, r->y - m, r->width + 2 * m, r->height + 2 * m});
        }
    return out;
  };
  placement->Place(areas(keepClear), areas(preferClear));
}

void UISystem::ShowMoveTutorial() {
  // Placed before it is shown, so the panel does not appear in its old spot first. Positions are
  // taken at this moment and not followed afterwards.
  Place(_moveTutorial, _tutorialKeepClear, _tutorialPreferClear);
  Show(_moveTutorial);
}
void UISystem::HideMoveTutorial() { Hide(_moveTutorial); }
void UISystem::ShowDrawTutorial() {
  Place(_drawTutorial, _tutorialKeepClear, _tutorialPreferClear);
  Show(_drawTutorial);
}
void UISystem::HideDrawTutorial() { Hide(_drawTutorial); }
void UISystem::ShowSuccess() {
  Place(_succeeded, _successFocus, {});
  Show(_succeeded);
}
void UISystem::HideSuccess() { Hide(_succeeded); }
void UISystem::ShowFail() {
  // The sting comes with the panel, a beat after the crash itself.
  if (engine::GameObject* go = _failed.get(); go && !go->activeSelf())
    SoundService::Play(SoundService::Cue::FailSting);
  Place(_failed, _failFocus, {});
  Show(_failed);
}
void UISystem::HideFail() { Hide(_failed); }

void UISystem::ShowResetButton() {
  if (engine::ui::Button* b = _buttonReset.get()) SceneObjectExtensions::Show(b->gameObject());
}
void UISystem::HideResetButton() {
  if (engine::ui::Button* b = _buttonReset.get()) SceneObjectExtensions::Hide(b->gameObject());
}

// Dereferences the engine without a check, so Inject must have run before this is called.
engine::rx::Observable<Unit> UISystem::TapScreen() const {
  return engine::rx::EveryUpdate(*_engine)
      .Where([input = &_engine->input()](int64_t) {
        // Only the panels listen for taps, so every tap seen here is a tap on one of them.
        const bool down = input->GetMouseButtonDown(0);
        // Played inside the filter, so the sound is requested before the subscriber reacts to the
        // tap.
        if (down) SoundService::Play(SoundService::Cue::UITap);
        return down;
      })
      .AsUnitObservable();
}

engine::rx::Observable<Unit> UISystem::ResetButtonClick() const {
  engine::ui::Button* button = _buttonReset.get();
  // Without a button the caller still gets a valid stream, one that never emits, and needs no null
  // check of its own.
  return button ? button->OnClick() : engine::rx::Never<Unit>();
}
