#pragma once
// Registers every component, asset and enumeration that the game's content files may name,
// and the project's fixed tables (tags, scene list) that content is checked against.
namespace engine {
class SceneManager;
}

namespace railsketch {
void RegisterContentTypes();
void ApplySceneList(engine::SceneManager& scenes);
}  // namespace railsketch
