#pragma once
// Registers the animation facility's content names: the AnimationClip asset (under
// animations/), the AnimationPlayer component and the curve enumerations.
namespace engine::anim {
void RegisterAnimContentTypes();
}
