#pragma once
// Registers the component and asset types of the engine itself (prefabs, scene contexts,
// object bindings, ...) with the content registry. The game registers its own on top.
namespace engine {
void RegisterEngineContentTypes();
}
