/*
 * Ties the names that content files use to C++ types, in two tables. The content registry maps
 * names to components, assets and enumerations that a file can create or spell out. The contract
 * registry maps names to the types that a scene object may be bound as in the container. A type
 * such as FadeEffect needs both entries, one to be built from content and one to be injected.
 * ApplySceneList separately hands the project's scene names to the scene manager.
 */
#include "app/ContentTypes.h"

#include <string>
#include <vector>

#include "app/ApplicationInstaller.h"
#include "app/Constants/ScenesConstant.h"
#include "app/Constants/TagsConstant.h"
#include "app/GameSceneInstaller.h"
#include "app/StageTemplateInstaller.h"
#include "engine/assembly/ContentTypes.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/core/Scene.h"
#include "engine/di/ContractRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/Car.h"
#include "game/People.h"
#include "game/SplineDrawer.h"
#include "game/Stage.h"
#include "game/Station.h"
#include "game/Train.h"
#include "game/TrainSystem.h"
#include "presentation/CanvasCameraBinding.h"
#include "presentation/DrawTutorialHand.h"
#include "presentation/FadeEffect.h"
#include "presentation/GameCamera.h"
#include "presentation/IGameCamera.h"
#include "presentation/PanelPlacement.h"
#include "presentation/PerspectiveCameraFitter.h"
#include "presentation/Portrait2DCameraSizeFitter.h"
#include "presentation/SafeAreaFitter.h"
#include "stages/StageInfoRepository.h"
#include "util/ColorPalette.h"
#include "util/DevelopmentOnlyObject.h"
#include "util/Draggable.h"
#include "util/FrameRateMeter.h"

namespace railsketch {

// The strings here are the spelling that content uses, so renaming one breaks the files that name
// it, while renaming the C++ type alone does not.
void RegisterContentTypes() {
  // The engine's own types go in first, and the game's entries are added to them.
  engine::RegisterEngineContentTypes();
  auto& registry = engine::content::Registry::instance();
  registry.asset<StageInfoRepository>("StageInfoRepository");
  // The composition: the application's and the game scene's installers, the templates.
  registry.component<Game::ApplicationInstaller>("ApplicationInstaller");
  // A MonoInstaller, so it is registered as a component that sits on a scene object, unlike the
  // template installer below, which is an asset.
  registry.component<GameSceneInstaller>("GameSceneInstaller");
  registry.asset<Game::StageTemplateInstaller>("StageTemplateInstaller");
  registry.asset<ColorPalette>("ColorPalette");
  registry.component<DevelopmentOnlyObject>("DevelopmentOnlyObject");
  registry.component<FrameRateMeter>("FrameRateMeter");
  // Screen fitting, the safe area, the UI camera binding and the drag aid.
  registry.enumeration<FitMethod>(
      "FitMethod", {{"FieldOfView", FitMethod::FieldOfView},
                    {"CameraPositionZ", FitMethod::CameraPositionZ}});
  registry.component<SafeAreaFitter>("SafeAreaFitter");
  registry.component<PanelPlacement>("PanelPlacement");
  registry.component<DrawTutorialHand>("DrawTutorialHand");
  registry.component<CanvasCameraBinding>("CanvasCameraBinding");
  registry.component<Portrait2DCameraSizeFitter>("Portrait2DCameraSizeFitter");
  registry.component<PerspectiveCameraFitter>("PerspectiveCameraFitter");
  registry.component<Draggable>("Draggable");
  // Registered only if the name is still free, since other code may already have claimed "Camera".
  if (!engine::di::ContractRegistry::Find("Camera"))
    engine::di::ContractRegistry::Register<engine::Camera>("Camera");
  // Contracts that scene objects may be bound as (ObjectBinding "contracts").
  engine::di::ContractRegistry::Register<engine::ui::UIRect>("UIRect");
  // GameScenePresenter resolves a Text under the id "DebugStageIndex", which a scene object can
  // supply through this contract.
  engine::di::ContractRegistry::Register<engine::ui::Button>("Button");
  engine::di::ContractRegistry::Register<engine::ui::Text>("Text");
  // Presentation: the game camera and the fade.
  registry.component<Game::GameCamera>("GameCamera");
  registry.component<FadeEffect>("FadeEffect");
  // The contract is the interface, not GameCamera, because GameScenePresenter resolves
  // IGameCamera.
  engine::di::ContractRegistry::Register<Game::IGameCamera>("IGameCamera");
  engine::di::ContractRegistry::Register<FadeEffect>("FadeEffect");
  // Stations, passengers, the stage root and cars.
  registry.enumeration<Game::StationDirection>(
      "StationDirection",
      {{"Forward", Game::StationDirection::Forward}, {"Backward", Game::StationDirection::Backward}});
  // Each pair gives the text in the file and its value, so "Walk" reads as MotionType::Walk.
  registry.enumeration<Game::MotionType>("MotionType", {{"None", Game::MotionType::None},
                                                        {"Idle", Game::MotionType::Idle},
                                                        {"Walk", Game::MotionType::Walk},
                                                        {"Dance", Game::MotionType::Dance}});
  // Content uses the plain name "Lane", although the type is nested in Car.
  registry.enumeration<Game::Car::Lane>("Lane", {{"Center", Game::Car::Lane::Center},
                                                 {"Left", Game::Car::Lane::Left},
                                                 {"Right", Game::Car::Lane::Right}});
  registry.component<Game::Stage>("Stage");
  registry.component<Game::Station>("Station");
  registry.component<Game::People>("People");
  registry.component<Game::Car>("Car");
  // Gameplay: the route drawer, the train and the route they share.
  registry.component<Game::SplineDrawer>("SplineDrawer");
  registry.component<Game::Train>("Train");
  registry.component<Game::TrainSystem>("TrainSystem");
  // SplineDrawer and TrainSystem are components above and contracts here, so one object can be
  // both created from content and bound for others.
  engine::di::ContractRegistry::Register<Game::SplineDrawer>("SplineDrawer");
  engine::di::ContractRegistry::Register<Game::TrainSystem>("TrainSystem");
  // These engine types get only a contract here, with no component entry in this function.
  engine::di::ContractRegistry::Register<engine::spline::SplineComputer>("SplineComputer");
  engine::di::ContractRegistry::Register<engine::spline::SplineMesh>("SplineMesh");
  engine::di::ContractRegistry::Register<engine::MeshFilter>("MeshFilter");
  // The registry receives its own vector of strings, built from the constant table, so a new tag
  // belongs in TagsConstant::All.
  registry.setKnownTags(std::vector<std::string>(TagsConstant::All.begin(), TagsConstant::All.end()));
}

// Scene names keep the order of ScenesConstant::All.
void ApplySceneList(engine::SceneManager& scenes) {
  std::vector<std::string> names;
  // Only the Name of each entry is passed on.
  for (const auto& s : ScenesConstant::All) names.emplace_back(s.Name);
  scenes.setSceneList(std::move(names));
}

}  // namespace railsketch
