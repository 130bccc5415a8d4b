/*
 * Counts frames and, once per refresh interval of real time, turns the count into a rate, updates
 * the lowest and highest and sends all three as text to the authored labels. OnEnable sets the
 * interval and subscribes Tick to the per-frame stream; the subscription is tied to the game
 * object, not to the enabled state.
 */
#include "util/FrameRateMeter.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/rx/FrameStreams.h"

void FrameRateMeterEvent::Invoke(const std::string& text) const {
  // Labels that have been destroyed, or were left unset, are skipped.
  for (const auto& target : targets)
    if (engine::ui::Text* t = target.get()) t->setText(text);
}

void FrameRateMeter::Reflect(engine::content::Fields<FrameRateMeter>& f) {
  f.optional("OnUpdateFrameRate", &FrameRateMeter::OnUpdateFrameRate)
      .optional("OnUpdateMinFrameRate", &FrameRateMeter::OnUpdateMinFrameRate)
      .optional("OnUpdateMaxFrameRate", &FrameRateMeter::OnUpdateMaxFrameRate)
      .optional("_refreshRatePerSec", &FrameRateMeter::_refreshRatePerSec)
      .optional("_fpsFormat", &FrameRateMeter::_fpsFormat)
      .optional("_minFpsFormat", &FrameRateMeter::_minFpsFormat)
      .optional("_maxFpsFormat", &FrameRateMeter::_maxFpsFormat);
}

// Scans from left to right and replaces the placeholders it recognises; everything else, including
// a brace without a match, is copied character by character. With "{0:F1} FPS", 59.94 becomes
// "59.9 FPS".
std::string FrameRateMeter::FormatValue(const std::string& format, float value) {
  std::string out;
  for (size_t i = 0; i < format.size();) {
    if (format.compare(i, 2, "{0") == 0) {
      const size_t close = format.find('}', i);
      if (close != std::string::npos) {
        const std::string spec = format.substr(i + 2, close - i - 2);  // "" or ":F1"
        if (spec.empty()) {
          out += fmt::format("{}", value);
          i = close + 1;
          continue;
        }
        if (spec.size() >= 2 && spec[0] == ':' && (spec[1] == 'F' || spec[1] == 'f')) {
          // Without a digit two decimals are used, so "{0:F}" turns 60 into 60.00.
          const int digits = spec.size() > 2 && std::isdigit(static_cast<unsigned char>(spec[2])) ? spec[2] - '0' : 2;
          out += fmt::format("{:.{}f}", value, digits);
          i = close + 1;
          continue;
        }
      }
    }
    out += format[i++];
  }
  return out;
}

std::string FrameRateMeter::Fps() const { return FormatValue(_fpsFormat, _fps); }
std::string FrameRateMeter::MinFps() const { return FormatValue(_minFpsFormat, _minFps); }
std::string FrameRateMeter::MaxFps() const { return FormatValue(_maxFpsFormat, _maxFps); }

void FrameRateMeter::OnEnable() {
  const engine::Time& time = context().time();
  // A rate of 2 gives 0.5 seconds. Zero or less falls back to one second, which also avoids
  // dividing by zero.
  refreshInterval_ = _refreshRatePerSec > 0 ? 1.0 / _refreshRatePerSec : 1.0;
  // Each enabling starts the lowest rate afresh, while the highest is kept.
  _minFps = static_cast<float>(time.targetFrameRate());
  // A second subscription would count every frame twice and double the rate.
  if (counting_) return;
  counting_ = true;
  engine::rx::EveryUpdate(context()).Subscribe([this](int64_t) { Tick(); }).AddTo(gameObject());
}

void FrameRateMeter::Tick() {
  const engine::Time& time = context().time();
  const float now = static_cast<float>(time.realtimeSinceStartup());
  ++_frameCount;
  if (now - _prevTime < refreshInterval_) return;
  // Divides by the time that really passed, not the nominal interval, so a late frame does not
  // skew the rate: 30 frames in 0.6 seconds give 50. The check above keeps the divisor above zero.
  _fps = static_cast<float>(_frameCount) / (now - _prevTime);
  if (time.frameCount() > 60) _minFps = std::min(_fps, _minFps);
  _maxFps = std::max(_fps, _maxFps);
  OnUpdateFrameRate.Invoke(Fps());
  OnUpdateMinFrameRate.Invoke(MinFps());
  OnUpdateMaxFrameRate.Invoke(MaxFps());
  _frameCount = 0;
  _prevTime = static_cast<float>(time.realtimeSinceStartup());
}
