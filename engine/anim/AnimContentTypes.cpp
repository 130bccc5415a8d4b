/*
 * Ties the strings found in content files to the animation types, so that clips and players can be
 * read from data by name.
 */
#include "engine/anim/AnimContentTypes.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/content/Registry.h"

namespace engine::anim {

void RegisterAnimContentTypes() {
  auto& registry = content::Registry::instance();
  // These spellings are part of the file format: renaming one breaks the clip files that use it.
  registry.enumeration<CurveProperty>("CurveProperty", {{"position", CurveProperty::Position},
                                                        {"rotation", CurveProperty::Rotation},
                                                        {"scale", CurveProperty::Scale}});
  registry.enumeration<CurveInterpolation>(
      "CurveInterpolation",
      {{"Linear", CurveInterpolation::Linear}, {"Smooth", CurveInterpolation::Smooth}});
  registry.asset<AnimationClip>("AnimationClip", "animations");
  registry.component<AnimationPlayer>("AnimationPlayer");
}

}  // namespace engine::anim
