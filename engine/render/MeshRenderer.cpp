/*
 * Chooses what a renderer draws and reads its fields from content. A filter found on waking, or
 * passed in by one that wakes later, takes precedence over the renderer's own mesh. The material
 * stays shared until material() is called, which switches to a private one.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/content/Values.h"
#include "engine/render/ContentFields.h"
#include "engine/render/MeshFilter.h"

namespace engine {

const Mesh* MeshRenderer::drawMesh() const {
  // A filter without a mesh yields null here; the renderer's own mesh does not step in.
  if (const MeshFilter* f = filter_.get()) return f->mesh().get();
  return mesh_.get();
}

const Material* MeshRenderer::drawMaterial() const {
  if (material_) return material_.get();
  static const std::shared_ptr<Material> fallback = Material::Create(Shader::Lit);
  return fallback.get();
}

void MeshRenderer::setFilter(MeshFilter* filter) { filter_ = filter; }

// Copies at most once: ownsMaterial_ stays set until setMaterial puts a shared material back.
Material& MeshRenderer::material() {
  if (!material_) {
    material_ = std::make_shared<Material>();
    ownsMaterial_ = true;
  } else if (!ownsMaterial_) {
    material_ = material_->clone();
    ownsMaterial_ = true;
  }
  return *material_;
}

void MeshRenderer::Awake() {
  if (!filter_)
    if (MeshFilter* f = gameObject().getComponent<MeshFilter>()) filter_ = f;
}

void MeshRenderer::Reflect(content::Fields<MeshRenderer>& f) {
  f.custom("mesh", false, [](MeshRenderer& r, const content::Json& j, content::ReadContext& ctx) {
    r.mesh_ = j.is_null() ? nullptr : content::ReadMesh(j, ctx);
  });
  f.custom("material", false,
           [](MeshRenderer& r, const content::Json& j, content::ReadContext& ctx) {
             // Goes through setMaterial so that ownsMaterial_ is reset and a later material() call
             // clones.
             r.setMaterial(j.is_null() ? nullptr : content::ReadMaterial(j, ctx));
           });
  f.custom("castShadows", false,
           [](MeshRenderer& r, const content::Json& j, content::ReadContext& ctx) {
             bool on = true;
             content::ReadValue(j, on, ctx);
             r.setCastShadows(on);
           });
  f.custom("receiveShadows", false,
           [](MeshRenderer& r, const content::Json& j, content::ReadContext& ctx) {
             bool on = true;
             content::ReadValue(j, on, ctx);
             r.setReceiveShadows(on);
           });
  content::EnabledField(f);
}

}  // namespace engine
