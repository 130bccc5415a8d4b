/*
 * Keeps a light's membership of the engine's render list in step with its enabled state, and
 * describes its content fields. list_ is both the link to that list and the record of being
 * registered, so enabling or disabling twice has no further effect.
 */
#include "engine/render/Light.h"


#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/content/Values.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ContentFields.h"

namespace engine {

// Leaves the list before the members go; when already disabled, list_ is null and this does
// nothing.
Light::~Light() { OnDisable(); }

Vec3 Light::direction() const { return transform().forward(); }

void Light::OnEnable() {
  if (list_ || !context().hasRender()) return;
  list_ = &context().render().list();
  list_->addLight(*this, *this);
}

void Light::OnDisable() {
  if (!list_) return;
  list_->removeLight(*this);
  list_ = nullptr;
}

void Light::Reflect(content::Fields<Light>& f) {
  f.optional("color", &Light::color_)
      .optional("intensity", &Light::intensity_)
      .optional("ambientColor", &Light::ambientColor_)
      .optional("ambientIntensity", &Light::ambientIntensity_)
      .custom("groundAmbientColor", false,
              [](Light& l, const content::Json& j, content::ReadContext& ctx) {
                // Read through the setter so that groundSet_ is set too; without that,
                // groundAmbientColor would keep returning the sky colour.
                Color c;
                content::ReadValue(j, c, ctx);
                l.setGroundAmbientColor(c);
              })
      .optional("shadows", &Light::shadows_)
      .custom("shadowStrength", false,
              [](Light& l, const content::Json& j, content::ReadContext& ctx) {
                float s = 1;
                content::ReadValue(j, s, ctx);
                // Both ends are accepted: 0 leaves the direct light undimmed, 1 removes all of it.
                if (s < 0 || s > 1) ctx.fail("expected a number from 0 to 1");
                l.setShadowStrength(s);
              });
  content::EnabledField(f);
}

}  // namespace engine
