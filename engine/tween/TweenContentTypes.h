#pragma once
// Registers the tween facility's content names: the Ease curves and TweenAnimation.
namespace engine::tween {
void RegisterContentTypes();
}
