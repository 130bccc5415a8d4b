#pragma once
// Easing curves: map a tween's linear progress t in [0, 1] to the progress of its value.
// Every curve gives 0 at t = 0 and 1 at t = 1; Back and Elastic overshoot in between.
// The set is the usual one: Linear plus In, Out and InOut forms of Sine, Quad, Cubic,
// Quart, Quint, Expo, Circ, Elastic, Back and Bounce. `Unset` (the value of a freshly
// authored setting) means the default curve, OutQuad.
namespace engine::tween {

// Content files name the curves as written here ("OutQuad").
// clang-format off
enum class Ease {
  Unset = 0,
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};
// clang-format on

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The curve at `t`; t is clamped to [0, 1].
float Evaluate(Ease ease, float t);

}  // namespace engine::tween
