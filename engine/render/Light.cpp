#include "engine/render/Light.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/content/Values.h"
#include "engine/render/ContentFields.h"

namespace engine {
namespace {
std::vector<Light*>& list() {
  static std::vector<Light*> all;
  return all;
}
}  // namespace

Light::~Light() {
  if (listed_) OnDisable();
}

Light* Light::main() { return list().empty() ? nullptr : list().front(); }

Vec3 Light::direction() const { return transform().forward(); }

void Light::OnEnable() {
  if (!listed_) list().push_back(this);
  listed_ = true;
}

void Light::OnDisable() {
  auto& all = list();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  listed_ = false;
}

void Light::Reflect(content::Fields<Light>& f) {
  f.optional("color", &Light::color_)
      .optional("intensity", &Light::intensity_)
      .optional("ambientColor", &Light::ambientColor_)
      .optional("ambientIntensity", &Light::ambientIntensity_)
      .custom("groundAmbientColor", false,
              [](Light& l, const content::Json& j, content::ReadContext& ctx) {
                Color c;
                content::ReadValue(j, c, ctx);
                l.setGroundAmbientColor(c);
              })
      .optional("shadows", &Light::shadows_)
      .custom("shadowStrength", false,
              [](Light& l, const content::Json& j, content::ReadContext& ctx) {
                float s = 1;
                content::ReadValue(j, s, ctx);
                if (s < 0 || s > 1) ctx.fail("expected a number from 0 to 1");
                l.setShadowStrength(s);
              });
  content::EnabledField(f);
}

}  // namespace engine
