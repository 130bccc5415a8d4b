#pragma once
// Draws a mesh with a material at its object's transform, when the object's layer is in a
// camera's culling mask. The mesh comes from a MeshFilter on the same object when there is
// one, else from the renderer's own `mesh`.
// Content: {"type": "MeshRenderer", "mesh": "Box", "material": "Ground"} or with an inline
// material: "material": {"shader": "Lit", "color": "#FFB74D"}. "castShadows" and
// "receiveShadows" (both true unless set false) say whether the object casts a shadow
// from the scene's light and whether shadows fall on it.
#include <memory>

#include "engine/content/Registry.h"
#include "engine/core/Object.h"
#include "engine/render/Drawable.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter;

class MeshRenderer final : public Drawable {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
      : mesh_(std::move(mesh)), material_(std::move(material)) {}

  // The mesh drawn: the MeshFilter's when there is one, else this renderer's own.
  const Mesh* drawMesh() const override;
  // Without a material, a plain white lit one.
  const Material* drawMaterial() const override;

  // The filter on this object whose mesh is drawn in place of this renderer's own; found
  // when the renderer wakes, and set by a filter that wakes later.
  void setFilter(MeshFilter* filter);

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void setMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
  // The material as shared with others (changing it changes them all).
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  // This renderer's own material: on first use a copy of the shared one, so changes stay
  // on this object.
  Material& material();
  void setMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    ownsMaterial_ = false;
  }

  static void Reflect(content::Fields<MeshRenderer>& f);

 protected:
  void Awake() override;

 private:
  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<Material> material_;
  bool ownsMaterial_ = false;
  Handle<MeshFilter> filter_;
};

}  // namespace engine
