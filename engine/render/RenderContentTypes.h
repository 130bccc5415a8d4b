#pragma once
// Registers the render components (Camera, MeshRenderer, MeshFilter, Light,
// ParticleSystem), the Mesh and Material asset types and their enumerations with the content
// registry. Part of engine::RegisterEngineContentTypes.
namespace engine {
void RegisterRenderContentTypes();
}
