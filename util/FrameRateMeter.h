#pragma once
// A development aid that publishes the current, lowest and highest frame rate as texts,
// recomputed `_refreshRatePerSec` times a second of real time. Listeners are authored in the
// scene: each event names the text labels it writes to.
//
// The lowest rate starts at the target frame rate and is only lowered once the engine has
// run 60 frames, so start-up hitches do not stick. The per-frame count starts when the
// meter is first enabled and runs until it is destroyed (disabling does not stop it;
// enabling again does not start a second count).
#include <string>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

// An authored event with one text argument.
class FrameRateMeterEvent {
 public:
  void Invoke(const std::string& text) const;
  std::vector<engine::Handle<engine::ui::Text>> targets;
  static void Reflect(engine::content::Fields<FrameRateMeterEvent>& f) {
    f.optional("targets", &FrameRateMeterEvent::targets);
  }
};

class FrameRateMeter final : public engine::Component {
 public:
  FrameRateMeterEvent OnUpdateFrameRate, OnUpdateMinFrameRate, OnUpdateMaxFrameRate;

  std::string Fps() const;
  std::string MinFps() const;
  std::string MaxFps() const;

  static void Reflect(engine::content::Fields<FrameRateMeter>& f);

  // Fills a composite format with one float: "{0}" and "{0:F1}" style placeholders.
  static std::string FormatValue(const std::string& format, float value);

 protected:
  void OnEnable() override;

 private:
  void Tick();

  float _refreshRatePerSec = 2;
  std::string _fpsFormat = "{0:F1} FPS", _minFpsFormat = "MIN {0:F1}", _maxFpsFormat = "MAX {0:F1}";
  float _prevTime = 0;
  int _frameCount = 0;
  float _fps = 0, _minFps = 0, _maxFps = 0;
  double refreshInterval_ = 0.5;
  bool counting_ = false;
};
