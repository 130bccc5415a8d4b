#pragma once
// Holds the mesh an object shows. A MeshRenderer on the same object draws this mesh in
// place of its own; code that rebuilds a mesh (a rail laid along a route) keeps it here.
// Content: {"type": "MeshFilter", "mesh": "Box"} (a built-in mesh or a Mesh asset name).
#include <memory>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter final : public Component {
 public:
  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void setMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

  static void Reflect(content::Fields<MeshFilter>& f);

 protected:
  void Awake() override;

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
