/*
 * Turns keyframes into values over time. A clip takes its fields from a content file through
 * Reflect or from the arguments of Create; either way prepare then checks the curves, settles the
 * length and computes the tangents for smooth curves. Evaluate does not check key order itself, so
 * it relies on prepare having run. A caller maps its play time with localTime first, then samples
 * each curve with a cursor it owns, which leaves the shared clip unmodified.
 */
#include "engine/anim/AnimationClip.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "engine/content/ContentError.h"

namespace engine::anim {
namespace {

const char* PropertyName(CurveProperty p) {
  switch (p) {
    case CurveProperty::Position:
      return "position";
    case CurveProperty::Rotation:
      return "rotation";
    case CurveProperty::Scale:
      return "scale";
  }
  return "?";
}

// Splits each four-number key into a time and a value: [0.6, -40, 0, 0] becomes time 0.6 and value
// (-40, 0, 0). Sorting and finiteness are left to prepare, which sees the whole curve.
void ReadKeys(AnimationCurve& curve, const content::Json& j, content::ReadContext& ctx) {
  std::vector<Vec4> raw;
  content::ReadValue(j, raw, ctx);
  curve.keys.clear();
  curve.keys.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    const Vec4& k = raw[i];
    curve.keys.push_back({k.x, Vec3(k.y, k.z, k.w)});
    // "property" is read before "keys": an offset or a size that far out is a typo.
    if (curve.property != CurveProperty::Rotation) {
      content::FieldScope scope(ctx, i);
      content::CheckExtent(curve.keys.back().value,
                           curve.property == CurveProperty::Position ? "a position" : "a scale",
                           ctx);
    }
  }
}

// Built once, on first use, and shared by all clips. Keep "property" ahead of "keys", because
// ReadKeys chooses its extent check from the property already stored in the curve.
const std::vector<content::FieldInfo>& CurveFields() {
  static const std::vector<content::FieldInfo> fields = [] {
    content::Fields<AnimationCurve> f;
    f.required("path", &AnimationCurve::path)
        .required("property", &AnimationCurve::property)
        .optional("interpolation", &AnimationCurve::interpolation)
        .custom("keys", true, ReadKeys);
    return std::move(f.list());
  }();
  return fields;
}

}  // namespace

Vec3 AnimationCurve::Evaluate(float time, uint32_t& cursor) const {
  const size_t n = keys.size();
  if (n == 0) return Vec3(0);
  // Written as a negated comparison so that a NaN time also ends here and yields the first value,
  // instead of reaching the search below.
  if (n == 1 || !(time > keys.front().time)) {
    cursor = 0;
    return keys.front().value;
  }
  if (time >= keys.back().time) {
    // There are at least two keys here, so n - 2 is the last segment and cannot wrap below zero.
    cursor = static_cast<uint32_t>(n - 2);
    return keys.back().value;
  }
  // Segment i covers [keys[i].time, keys[i+1].time). Try the last one and its successor
  // before searching: playback mostly stays in a segment or steps into the next.
  size_t i = cursor < n - 1 ? cursor : 0;
  auto covers = [&](size_t s) { return keys[s].time <= time && time < keys[s + 1].time; };
  if (!covers(i)) {
    if (i + 2 < n && covers(i + 1)) {
      ++i;
    } else {
      // The time now lies strictly between the first and last key, so the search finds neither
      // begin nor end and i stays within 0 to n - 2. With keys at 0, 1, 1, 2 and time 1 it finds
      // index 3, giving i = 2: a step shows its later value.
      auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                    [](float t, const Keyframe& k) { return t < k.time; });
      i = static_cast<size_t>(after - keys.begin()) - 1;
    }
  }
  cursor = static_cast<uint32_t>(i);
  const Keyframe& a = keys[i];
  const Keyframe& b = keys[i + 1];
  const float span = b.time - a.time;  // > 0: a segment that covers a time is not empty
  const float u = (time - a.time) / span;
  // Without one tangent per key, as in a curve that never went through prepare, a Smooth curve
  // falls back to straight lines.
  if (interpolation == CurveInterpolation::Linear || tangents.size() != n)
    return glm::mix(a.value, b.value, u);
  // Cubic Hermite weights. Tangents are per second while u runs from 0 to 1, hence the factor span
  // below. At u = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125.
  const float u2 = u * u, u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u;
  const float h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  return h00 * a.value + h10 * span * tangents[i] + h01 * b.value + h11 * span * tangents[i + 1];
}

float AnimationClip::localTime(float playTime) const {
  // A clip with a single key at 0 has length 0, and fmod by zero would give NaN.
  if (!(length_ > 0)) return 0;
  if (!loop_) return std::clamp(playTime, 0.0f, length_);
  // fmod keeps the sign of the play time, so -0.25 in a 1.2 second loop gives -0.25, which the
  // next line moves to 0.95.
  float t = std::fmod(playTime, length_);
  if (t < 0) t += length_;
  return t < length_ ? t : 0;  // fmod of a value just below a multiple can round up
}

// The callback must not return: the code after a failed check relies on that check, such as
// keys.back() on a curve without keys. Both callers pass one that throws.
template <class Fail>
void AnimationClip::prepare(Fail&& fail) {
  // Starting at 0 means that a clip whose keys all lie before 0 gets length 0, not a negative one.
  float lastKey = 0;
  for (size_t c = 0; c < curves_.size(); ++c) {
    AnimationCurve& curve = curves_[c];
    const int index = static_cast<int>(c);
    const std::string what =
        fmt::format("curve '{}' ({})", curve.path, PropertyName(curve.property));
    if (curve.keys.empty()) fail(index, what + " has no keys");
    for (size_t k = 0; k < curve.keys.size(); ++k) {
      if (!std::isfinite(curve.keys[k].time) || !std::isfinite(curve.keys[k].value.x) ||
          !std::isfinite(curve.keys[k].value.y) || !std::isfinite(curve.keys[k].value.z))
        fail(index, fmt::format("{}: key {} is not a finite number", what, k));
      if (k > 0 && curve.keys[k].time < curve.keys[k - 1].time)
        fail(index, fmt::format("{}: keys are not sorted by time (key {} at {} comes after {})",
                                what, k, curve.keys[k].time, curve.keys[k - 1].time));
    }
    // Looking at earlier curves only is enough to meet each pair once, and the error lands on the
    // later duplicate.
    for (size_t other = 0; other < c; ++other)
      if (curves_[other].path == curve.path && curves_[other].property == curve.property)
        fail(index, fmt::format("{} is animated twice (also curve {})", what, other));
    lastKey = std::max(lastKey, curve.keys.back().time);
  }
  if (!lengthAuthored_) length_ = lastKey;
  // The negated test also catches NaN, which fails every comparison.
  if (!(length_ >= 0) || !std::isfinite(length_))
    fail(-1, fmt::format("length must be a number of seconds >= 0, found {}", length_));

  // Runs after the length is settled, because the seam test below compares the last key with it.
  for (AnimationCurve& curve : curves_) {
    // Linear and single-key curves leave the loop with no tangents, which Evaluate takes as the
    // sign to interpolate linearly.
    curve.tangents.clear();
    const size_t n = curve.keys.size();
    if (curve.interpolation != CurveInterpolation::Smooth || n < 2) continue;
    const auto& k = curve.keys;
    // Average change per second between two keys; keys at the same time give zero instead of a
    // division by zero.
    auto slope = [&](size_t a, size_t b) {
      const float dt = k[b].time - k[a].time;
      return dt > 0 ? (k[b].value - k[a].value) / dt : Vec3(0);
    };
    curve.tangents.resize(n);
    for (size_t i = 1; i + 1 < n; ++i) {
      // Beside a step (two keys at one time) the tangent takes the slope away from the step,
      // or the segments next to it would bulge past both sides of the jump.
      if (k[i].time == k[i - 1].time)
        curve.tangents[i] = slope(i, i + 1);
      else if (k[i + 1].time == k[i].time)
        curve.tangents[i] = slope(i - 1, i);
      else
        curve.tangents[i] = slope(i - 1, i + 1);
    }
    // A loop whose curve closes on itself gets one tangent across the seam, so the motion
    // does not kink where the clip wraps.
    const bool seam =
        loop_ && n >= 3 && k.front().time <= 0 && k.back().time >= length_ &&
        glm::all(glm::lessThan(glm::abs(k.front().value - k.back().value), Vec3(1e-4f)));
    // The two end segments are treated as neighbours across the wrap. Keys 0, 2, -4, 0 at times 0,
    // 1, 3, 4 give dt = 2 and a tangent of (2 - -4) / 2 = 3 at both ends. Raw values are compared,
    // so a rotation from 0 to 360 degrees does not count as closed.
    if (seam) {
      const float dt = (k[1].time - k[0].time) + (k[n - 1].time - k[n - 2].time);
      const Vec3 m = dt > 0 ? (k[1].value - k[n - 2].value) / dt : Vec3(0);
      curve.tangents.front() = m;
      curve.tangents.back() = m;
    } else {
      curve.tangents.front() = slope(0, 1);
      curve.tangents.back() = slope(n - 2, n - 1);
    }
  }
}

std::shared_ptr<AnimationClip> AnimationClip::Create(std::string name, float length, bool loop,
                                                     std::vector<AnimationCurve> curves) {
  auto clip = std::make_shared<AnimationClip>();
  clip->label_ = std::move(name);
  clip->length_ = length;
  // Marks the argument as final, so prepare keeps even a length of 0 instead of taking the last
  // key time.
  clip->lengthAuthored_ = true;
  clip->loop_ = loop;
  clip->curves_ = std::move(curves);
  // If this throws, the half-built clip is released with the local pointer and the caller gets
  // nothing.
  clip->prepare([&](int curve, const std::string& problem) {
    throw content::ContentError(clip->label_, "",
                                curve < 0 ? "length" : fmt::format("curves[{}]", curve), problem);
  });
  return clip;
}

// Needs the fields from Reflect to be in place already, since prepare reads the length, the loop
// flag and the curves.
void AnimationClip::OnLoaded() {
  const std::string file = sourceFile().string();
  prepare([&](int curve, const std::string& problem) {
    throw content::ContentError(file, "", curve < 0 ? "length" : fmt::format("curves[{}]", curve),
                                problem);
  });
}

void AnimationClip::Reflect(content::Fields<AnimationClip>& f) {
  // A custom reader, because a length given in the file must also set the flag; otherwise prepare
  // would overwrite it with the last key time.
  f.custom("length", false,
           [](AnimationClip& clip, const content::Json& j, content::ReadContext& ctx) {
             content::ReadValue(j, clip.length_, ctx);
             clip.lengthAuthored_ = true;
           })
      .optional("loop", &AnimationClip::loop_)
      .custom("curves", true,
              [](AnimationClip& clip, const content::Json& j, content::ReadContext& ctx) {
                if (!j.is_array()) ctx.fail("expected an array of curves, found " + ctx.show(j));
                // Sized up front so that the element addresses passed to ReadFields stay put while
                // the curves are filled.
                clip.curves_.assign(j.size(), AnimationCurve{});
                for (size_t i = 0; i < j.size(); ++i) {
                  content::FieldScope scope(ctx, i);
                  if (!j[i].is_object())
                    ctx.fail("expected a curve object, found " + ctx.show(j[i]));
                  content::ReadFields(&clip.curves_[i], CurveFields(), j[i], ctx);
                }
              });
}

}  // namespace engine::anim
