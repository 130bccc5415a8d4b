#pragma once
// The in-game UI as the presenter and the game system see it: tutorials, the success and
// failure panels and the reset button shown and hidden at once (repeated calls are
// harmless), screen taps and reset clicks as event streams. The panels are objects of the
// game scene bound under their names; the system only switches them.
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

  // A new stream: from its subscription on, it emits once on every frame update in which
  // the primary pointer went down during that frame.
  engine::rx::Observable<engine::rx::Unit> TapScreen() const;
  // One notification per click of the reset button.
  engine::rx::Observable<engine::rx::Unit> ResetButtonClick() const;

 private:
  engine::Handle<engine::GameObject> _moveTutorial;
  engine::Handle<engine::GameObject> _drawTutorial;
  engine::Handle<engine::GameObject> _succeeded;
  engine::Handle<engine::GameObject> _failed;
  engine::Handle<engine::ui::Button> _nextButton;  // the success panel's button; a tap anywhere leads on
  engine::Handle<engine::ui::Button> _buttonReset;
};
