/*
 * Enters the render enumerations, asset types and components into the one shared content registry,
 * each enumeration and component under the name given here. A single function does it, and its
 * calls must stay in order: a type's field table is built as it registers, so the enumerations its
 * fields use have to be known by then.
 */
#include "engine/render/RenderContentTypes.h"

#include "engine/content/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

void RegisterRenderContentTypes() {
  content::Registry& r = content::Registry::instance();
  // Enumerations first: field tables are built when a type registers.
  r.enumeration<CameraClearFlags>("CameraClearFlags", {{"SolidColor", CameraClearFlags::SolidColor},
                                                       {"Depth", CameraClearFlags::Depth},
                                                       {"Nothing", CameraClearFlags::Nothing}});
  // ParticleSystem's settings have a field of this type, so this comes before that component
  // registers below.
  r.enumeration<ParticleShape>("ParticleShape",
                               {{"Sphere", ParticleShape::Sphere}, {"Cone", ParticleShape::Cone}});
  RegisterMaterialAssetType();
  RegisterMeshAssetType();
  r.component<Camera>("Camera");
  r.component<Light>("Light");
  r.component<MeshFilter>("MeshFilter");
  r.component<MeshRenderer>("MeshRenderer");
  r.component<ParticleSystem>("ParticleSystem");
}

}  // namespace engine
