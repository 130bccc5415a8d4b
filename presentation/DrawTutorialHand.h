#pragma once
// The finger of the draw tutorial. It rests on the rail end at the start station and shows
// the stroke to make: where the stage draws a hint line it presses there and traces the
// line to the destination; elsewhere it presses the rail end (a pulse) and slides a short
// way towards the destination, so the player sees where to put the finger down. The path is
// in world space (the game hands it over through the UI system); the hand follows it
// through the main camera every frame, so any screen size and camera pose agree.
//
// One loop lasts `_period` seconds of scaled game time: a press, the trace, a short rest.
// The UI object it sits on has its anchors set to its parent's bottom-left corner.
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class DrawTutorialHand final : public engine::Component {
 public:
  // `path` starts at the rail end; `traced` false: press at the start, slide a little.
  void SetPath(std::vector<engine::Vec3> path, bool traced);
  // Where along the loop the hand is (0 at the press), for tests and pictures.
  float Phase() const { return phase_; }
  const std::vector<engine::Vec3>& Path() const { return path_; }
  bool Traced() const { return traced_; }
  // The world point the fingertip is on now.
  engine::Vec3 WorldPoint() const { return world_; }

  float _period = 2.2f;
  // Fraction of the way to the destination of the short slide.
  float _slide = 0.3f;

  static void Reflect(engine::content::Fields<DrawTutorialHand>& f);

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  engine::Vec3 PointAt(float t) const;  // t in [0, 1] along the path

  std::vector<engine::Vec3> path_;
  std::vector<float> lengths_;  // running length at each path point
  bool traced_ = false;
  double start_ = 0;
  engine::Vec2 baseSize_{0, 0};
  float phase_ = 0;
  engine::Vec3 world_{0, 0, 0};
};
