#pragma once
// Keeps a UI rectangle inside the screen's safe area (the part that notches and system bars
// leave free). Every frame it reads the safe area s of the w x h screen; when s differs from
// the one it applied last (all zero at first, so a real screen always applies on the first
// frame), it sets the rectangle's anchors to (s.x / w, s.y / h) and
// ((s.x + s.width) / w, (s.y + s.height) / h). Offsets stay as authored, so a rectangle with
// zero offsets fills the safe area exactly. Without a configured rectangle it fits the
// UIRect on its own object.
#include <optional>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIRect.h"

class SafeAreaFitter final : public engine::Component {
 public:
  engine::Handle<engine::ui::UIRect> safeAreaContent;
  // The safe area last applied, in screen pixels.
  engine::Rect lastSafeArea;

  static void Reflect(engine::content::Fields<SafeAreaFitter>& f) {
    f.optional("safeAreaContent", &SafeAreaFitter::safeAreaContent);
  }

 protected:
  void Update() override;

 private:
  // Kept for the scene format's sake; nothing reads or writes it.
  static std::optional<engine::Rect> _safeArea;
  bool warnedMissing_ = false;
};
