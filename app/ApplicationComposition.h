#pragma once
// The application's start-up before its first scene: the load-time initialisers (the
// application's and the consent manager's), then the application-level composition from
// the "ProjectContext" prefab (its Game::ApplicationInstaller) and the
// "StageTemplateInstaller" asset. Scenes loaded afterwards compose on top of it.
//
// Throws what the composition throws (an unresolvable or null binding names its contract
// and id; bad content names its file and field); nothing is left running then.
namespace engine {
class EngineContext;
}

namespace railsketch {

void StartApplication(engine::EngineContext& engine);
// Tears the application level down (after the scenes are gone); harmless when not started.
void StopApplication();

}  // namespace railsketch
