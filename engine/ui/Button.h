#pragma once
// A clickable area (its object's rectangle, or the graphics on it and under it). OnClick()
// notifies once per click: the pointer went down over the button and came up over it
// again, with the button live and interactable throughout. Clicks are delivered in the
// Input phase. Destroying the button completes nothing; its subscriptions just end.
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"

namespace engine::ui {

class Button : public Component {
 public:
  rx::Observable<rx::Unit> OnClick() const { return clicked_.AsObservable(); }
  bool interactable() const { return interactable_; }
  void setInteractable(bool interactable) { interactable_ = interactable; }
  // Notifies OnClick now, as a completed click does: the UI system calls it when a press
  // and release over the button end; code may click a button the same way.
  void Click() { clicked_.OnNext(rx::Unit{}); }

  static void Reflect(content::Fields<Button>& f) {
    f.optional("interactable", &Button::interactable_);
  }

 private:
  rx::Subject<rx::Unit> clicked_;
  bool interactable_ = true;
};

}  // namespace engine::ui
