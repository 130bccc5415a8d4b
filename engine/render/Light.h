#pragma once
// The scene's directional light: it shines along its transform's forward axis with a colour
// and an intensity, plus a hemispheric ambient term: faces turned up get `ambientColor` (the
// sky), faces turned down `groundAmbientColor` (the bounce from the ground; the sky colour
// unless set), faces in between a blend. Lit surfaces show
// colour * (ambient(n) + light * shadow * max(0, n . -forward)), so faces turned to the light
// keep their palette colour and faces turned away stay bright, never black. With `shadows`
// on, objects that cast darken the direct light on those that receive; `shadowStrength` is
// how much of it they take away (1: all). The first enabled light (in enable order) is the
// one drawn with (its engine's render list's main light); without one, lit surfaces show
// their plain colour.
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderList.h"

namespace engine {

class Light final : public Component, private render::RenderList::Member {
 public:
  ~Light() override;

  const Color& color() const { return color_; }
  void setColor(const Color& c) { color_ = c; }
  float intensity() const { return intensity_; }
  void setIntensity(float i) { intensity_ = i; }
  const Color& ambientColor() const { return ambientColor_; }
  void setAmbientColor(const Color& c) { ambientColor_ = c; }
  float ambientIntensity() const { return ambientIntensity_; }
  void setAmbientIntensity(float i) { ambientIntensity_ = i; }
  // The ambient light of faces turned straight down.
  Color groundAmbientColor() const { return groundSet_ ? groundAmbientColor_ : ambientColor_; }
  void setGroundAmbientColor(const Color& c) {
    groundAmbientColor_ = c;
    groundSet_ = true;
  }
  bool shadows() const { return shadows_; }
  void setShadows(bool on) { shadows_ = on; }
  float shadowStrength() const { return shadowStrength_; }
  void setShadowStrength(float s) { shadowStrength_ = s; }
  Vec3 direction() const;

  static void Reflect(content::Fields<Light>& f);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void leftRenderList() override { list_ = nullptr; }

  Color color_{1, 0.98f, 0.94f, 1};
  float intensity_ = 0.6f;
  Color ambientColor_{0.56f, 0.58f, 0.64f, 1};
  float ambientIntensity_ = 1;
  Color groundAmbientColor_{};
  bool groundSet_ = false;
  bool shadows_ = true;
  float shadowStrength_ = 1;
  render::RenderList* list_ = nullptr;  // while enabled in an engine that renders
};

}  // namespace engine
