#pragma once
// Base of the components the renderer draws (mesh renderers, particle systems). Exactly the
// enabled drawables on live objects are in their engine's render list, in the order they
// were enabled; the renderer walks that list instead of the scene, so inactive objects cost
// nothing.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderList.h"

namespace engine {

class Mesh;
class Material;

class Drawable : public Component, private render::RenderList::Member {
 public:
  ~Drawable() override;

  // What to draw this frame; nullptr for either skips the object.
  virtual const Mesh* drawMesh() const = 0;
  virtual const Material* drawMaterial() const = 0;
  // Local-to-world matrix of the mesh (world-space meshes return identity).
  virtual Mat4 drawMatrix() const;

  // Whether the object darkens what lies behind it from the scene's light, and whether
  // shadows of others show on it. Both on by default.
  bool castShadows() const { return castShadows_; }
  void setCastShadows(bool on) { castShadows_ = on; }
  bool receiveShadows() const { return receiveShadows_; }
  void setReceiveShadows(bool on) { receiveShadows_ = on; }

 protected:
  // Subclasses that override these must call them.
  void OnEnable() override;
  void OnDisable() override;

 private:
  void unlist();
  void leftRenderList() override;
  render::RenderList* list_ = nullptr;  // while enabled in an engine that renders
  render::DrawableId id_;
  bool castShadows_ = true;
  bool receiveShadows_ = true;
};

}  // namespace engine
