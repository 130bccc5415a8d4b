#pragma once
// An authored bundle of tween settings, read from a scene as one object. Every field is zero
// (the ease unset, so the default curve) until the scene gives it; each user reads only the
// fields it needs and documents which.
#include "engine/content/Registry.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace Game {

struct TweenParam {
  float Size = 0;
  float Duration = 0;  // seconds
  float Scale = 0;
  float Value = 0;
  float Delay = 0;  // seconds
  engine::tween::Ease Ease = engine::tween::Ease::Unset;
  engine::Vec3 Position{0, 0, 0};
  engine::Color Color{0, 0, 0, 0};

  static void Reflect(engine::content::Fields<TweenParam>& f) {
    f.optional("Size", &TweenParam::Size)
        .optional("Duration", &TweenParam::Duration)
        .optional("Scale", &TweenParam::Scale)
        .optional("Value", &TweenParam::Value)
        .optional("Delay", &TweenParam::Delay)
        .optional("Ease", &TweenParam::Ease)
        .optional("Position", &TweenParam::Position)
        .optional("Color", &TweenParam::Color);
  }
};

}  // namespace Game
