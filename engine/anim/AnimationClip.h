#pragma once
// A transform animation: curves of position, rotation (Euler degrees) or scale on nodes named
// by their path below the animated object, loaded by name from content/animations/.
//
//   {"type": "AnimationClip", "length": 1.2, "loop": true, "curves": [
//     {"path": "Hips/ArmL", "property": "rotation", "interpolation": "Smooth",
//      "keys": [[0, 0, 0, 0], [0.6, -40, 0, 0], [1.2, 0, 0, 0]]}]}
//
// A clip is immutable once loaded. Keys are [t, x, y, z], sorted by t (equal times allowed,
// which makes a step); before the first key a curve holds the first value, after the last
// the last. "Linear" interpolates straight between keys, "Smooth" runs a Catmull-Rom spline
// through them (in a looping clip whose curve starts at 0 and ends at the clip's length on the
// same value, the tangents at the seam continue across it). "length" defaults to the last key
// time, "loop" to false, "interpolation" to "Linear". Empty or unsorted keys, two curves on
// the same path and property, or a negative length are content errors naming the file and the
// curve.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Registry.h"
#include "engine/core/Math.h"

namespace engine::anim {

enum class CurveProperty { Position, Rotation, Scale };
enum class CurveInterpolation { Linear, Smooth };

struct Keyframe {
  float time = 0;
  Vec3 value{0, 0, 0};
};

struct AnimationCurve {
  std::string path;  // relative to the animated object; "" is the object itself
  CurveProperty property = CurveProperty::Position;
  CurveInterpolation interpolation = CurveInterpolation::Linear;
  std::vector<Keyframe> keys;
  // Hermite tangents (value per second) of a Smooth curve, one per key; filled by the clip.
  std::vector<Vec3> tangents;

  // The value at `time` seconds. `cursor` is the caller's memory of the key segment used last
  // time, so playing forward finds the segment without searching.
  Vec3 Evaluate(float time, uint32_t& cursor) const;
  Vec3 Evaluate(float time) const {
    uint32_t cursor = 0;
    return Evaluate(time, cursor);
  }
};

class AnimationClip : public Asset {
 public:
  float length() const { return length_; }
  bool loop() const { return loop_; }
  // The asset name, or the name given to Create.
  const std::string& name() const { return label_.empty() ? Asset::name() : label_; }
  const std::vector<AnimationCurve>& curves() const { return curves_; }

  // The time within the clip for a play time: wrapped into [0, length) when looping, else
  // clamped into [0, length].
  float localTime(float playTime) const;

  // A clip made in code; throws content::ContentError naming `name` on the same faults a
  // file would have.
  static std::shared_ptr<AnimationClip> Create(std::string name, float length, bool loop,
                                               std::vector<AnimationCurve> curves);

  static void Reflect(content::Fields<AnimationClip>& f);
  void OnLoaded() override;

 private:
  // Checks the curves and derives length and tangents; calls `fail` with the curve index
  // (-1 for the clip itself) and the problem.
  template <class Fail>
  void prepare(Fail&& fail);

  std::string label_;
  float length_ = 0;
  bool lengthAuthored_ = false;  // else the last key time
  bool loop_ = false;
  std::vector<AnimationCurve> curves_;
};

}  // namespace engine::anim
