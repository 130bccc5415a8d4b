#pragma once
// The in-game UI as the presenter and the game system see it: tutorials, the success and
// failure panels and the reset button shown and hidden at once (repeated calls are
// harmless), screen taps and reset clicks as event streams. The panels are objects of the
// game scene bound under their names; the system only switches them.
//
// Where a panel carries a PanelPlacement, showing it also places it away from what the
// moment is about: the tutorials keep the start station and the train clear (and the
// destination, where they can), the success panel the destination and its riders, the
// failure panel the wreck. The game names those objects beforehand; their screen
// rectangles are taken through the main camera when the panel is shown.
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/rx/Observable.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRect.h"

class UISystem {
 public:
  void Inject(engine::di::Container& container);

  // Each stores the object that carries the bound rectangle.
  void MoveTutorial(engine::ui::UIRect* rect);
  void DrawTutorial(engine::ui::UIRect* rect);
  void Succeeded(engine::ui::UIRect* rect);
  void Failed(engine::ui::UIRect* rect);

  void ShowMoveTutorial();
  void HideMoveTutorial();
  void ShowDrawTutorial();
  void HideDrawTutorial();
  void ShowSuccess();
  void HideSuccess();
  void ShowFail();
  void HideFail();
  void ShowResetButton();
  void HideResetButton();

  using Objects = std::vector<engine::Handle<engine::GameObject>>;
  void SetTutorialFocus(Objects keepClear, Objects preferClear);
  // The stroke the draw tutorial's hand shows (world points from the rail end on; see
  // DrawTutorialHand).
  void SetDrawGuide(std::vector<engine::Vec3> path, bool traced);
  void SetSuccessFocus(Objects payoff) { _successFocus = std::move(payoff); }
  void SetFailFocus(Objects wreck) { _failFocus = std::move(wreck); }

  // A new stream: from its subscription on, it emits once on every frame update in which
  // the primary pointer went down during that frame.
  engine::rx::Observable<engine::rx::Unit> TapScreen() const;
  // One notification per click of the reset button.
  engine::rx::Observable<engine::rx::Unit> ResetButtonClick() const;

 private:
  void Place(const engine::Handle<engine::GameObject>& panel, const Objects& keepClear,
             const Objects& preferClear);

  engine::EngineContext* _engine = nullptr;
  engine::Handle<engine::GameObject> _moveTutorial;
  engine::Handle<engine::GameObject> _drawTutorial;
  engine::Handle<engine::GameObject> _succeeded;
  engine::Handle<engine::GameObject> _failed;
  engine::Handle<engine::ui::Button> _nextButton;  // the success panel's button; a tap anywhere leads on
  engine::Handle<engine::ui::Button> _buttonReset;
  Objects _tutorialKeepClear, _tutorialPreferClear, _successFocus, _failFocus;
};
