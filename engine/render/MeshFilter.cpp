/*
 * Reads a filter's mesh from content and, on waking, hands the filter to a MeshRenderer already on
 * the object; a renderer that wakes later looks for it itself.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/GameObject.h"
#include "engine/render/ContentFields.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void MeshFilter::Awake() {
  if (MeshRenderer* r = gameObject().getComponent<MeshRenderer>()) r->setFilter(this);
}

void MeshFilter::Reflect(content::Fields<MeshFilter>& f) {
  f.custom("mesh", false, [](MeshFilter& m, const content::Json& j, content::ReadContext& ctx) {
    // An explicit null clears the mesh.
    m.mesh_ = j.is_null() ? nullptr : content::ReadMesh(j, ctx);
  });
}

}  // namespace engine
