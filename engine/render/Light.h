#pragma once
// The scene's directional light: it shines along its transform's forward axis with a colour
// and an intensity, plus an ambient term that lights every face evenly. Lit surfaces show
// colour * (ambient + light * max(0, n . -forward)), so faces turned to the light keep their
// palette colour and faces turned away stay bright, never black. The first enabled light
// (in enable order) is the one drawn with; without one, lit surfaces show their plain colour.
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Light final : public Component {
 public:
  ~Light() override;
  // The light the renderer uses, or nullptr.
  static Light* main();

  const Color& color() const { return color_; }
  void setColor(const Color& c) { color_ = c; }
  float intensity() const { return intensity_; }
  void setIntensity(float i) { intensity_ = i; }
  const Color& ambientColor() const { return ambientColor_; }
  void setAmbientColor(const Color& c) { ambientColor_ = c; }
  float ambientIntensity() const { return ambientIntensity_; }
  void setAmbientIntensity(float i) { ambientIntensity_ = i; }
  Vec3 direction() const;

  static void Reflect(content::Fields<Light>& f);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Color color_{1, 0.98f, 0.94f, 1};
  float intensity_ = 0.6f;
  Color ambientColor_{0.56f, 0.58f, 0.64f, 1};
  float ambientIntensity_ = 1;
  bool listed_ = false;
};

}  // namespace engine
