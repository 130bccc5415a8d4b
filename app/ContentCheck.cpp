#include "app/ContentCheck.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>

#include "app/Constants/LayersConstant.h"
#include "app/Constants/ScenesConstant.h"
#include "app/Constants/TagsConstant.h"
#include "app/ContentTypes.h"
#include "engine/content/ContentError.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/di/Installer.h"
#include "engine/di/ProjectContext.h"
#include "app/Constants/ResourcesConstant.h"
#include "app/StageTemplateInstaller.h"
#include "engine/di/SceneLoader.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider.h"
#include "game/Car.h"
#include "game/People.h"
#include "game/Stage.h"
#include "game/Station.h"
#include "stages/StageInfoRepository.h"

namespace railsketch {
namespace {

// Passenger places a station needs: ten travellers, plus one per waiting passenger at the
// destination.
constexpr size_t kStationPassengers = 10;
// A scene loads over a frame or two; more than this means it never will.
constexpr int kLoadFrames = 10;

std::string SceneFile(const std::string& sceneName) {
  return (engine::Resources::Root() / "scenes" / (sceneName + ".json")).string();
}

// Collects the problems of one scene, each prefixed with the scene file.
class Report {
 public:
  explicit Report(std::string file) : file_(std::move(file)) {}

  void Scene(const std::string& problem) { messages_.push_back(file_ + ": " + problem); }
  void Object(const engine::GameObject& object, const std::string& problem) {
    messages_.push_back(file_ + ": object '" + object.path() + "': " + problem);
  }
  // A message that may already name the file (the loader's do) keeps its own wording.
  void Raw(const std::string& message) {
    messages_.push_back(message.find(file_) == std::string::npos ? file_ + ": " + message
                                                                 : message);
  }
  std::vector<std::string> Take() { return std::move(messages_); }

 private:
  std::string file_;
  std::vector<std::string> messages_;
};

// The check's own engine and application-level context; tearing it down leaves the process
// as it was found (the content root kept, its cache emptied).
class CheckSession {
 public:
  CheckSession() : previousRoot_(engine::Resources::Root()) {}
  ~CheckSession() {
    engine_.reset();
    engine::di::ProjectContext::Reset();
    engine::Resources::SetRoot(previousRoot_);
  }
  CheckSession(const CheckSession&) = delete;
  CheckSession& operator=(const CheckSession&) = delete;

  engine::Engine& Start() {
    RegisterContentTypes();
    engine_ = std::make_unique<engine::Engine>();
    engine_->scenes().setBuilder(engine::content::SceneReader::BuildScene);
    // The templates at application level, from the asset the game installs them from (a
    // stage needs nothing else of the application level).
    auto templates = engine::Resources::Load<Game::StageTemplateInstaller>(
        std::string(ResourcesConstant::StageTemplateInstaller));
    std::vector<std::unique_ptr<engine::di::Installer>> installers;
    installers.push_back(std::make_unique<engine::di::FunctionInstaller>(
        [templates](engine::di::Container& c) { templates->InstallBindings(c); }));
    engine::di::ProjectContext::Start(std::move(installers));
    return *engine_;
  }

 private:
  std::filesystem::path previousRoot_;
  std::unique_ptr<engine::Engine> engine_;
};

void ForEachObject(const engine::Scene& scene,
                   const std::function<void(engine::GameObject&)>& visit) {
  std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& object) {
    visit(object);
    for (engine::Transform* child : object.transform().children()) walk(child->gameObject());
  };
  for (engine::GameObject* root : scene.rootObjects()) walk(*root);
}

engine::Collider* TriggerCollider(const engine::GameObject& object) {
  for (engine::Collider* c : object.getComponents<engine::Collider>())
    if (c->isTrigger()) return c;
  return nullptr;
}

std::string Plural(size_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void CheckStations(const Game::Stage& stage, Report& report) {
  const engine::GameObject& root = stage.gameObject();
  const auto* start = dynamic_cast<const Game::Station*>(stage.StationStart());
  const auto* dest = dynamic_cast<const Game::Station*>(stage.StationDest());
  if (!start) report.Object(root, "no start station ('_stationStart')");
  if (!dest) report.Object(root, "no destination ('_stationDest')");
  if (start && start == dest)
    report.Object(root, "the start station and the destination are the same station");

  if (start) {
    const size_t places = start->PeopleLocators().size();
    if (places < kStationPassengers)
      report.Object(start->gameObject(), "the start station has " +
                                             Plural(places, "passenger place", "passenger places") +
                                             ", it needs " + std::to_string(kStationPassengers));
    if (!start->IsStartStation())
      report.Object(start->gameObject(),
                    "the start station needs both direction arrows ('_arrowForward' and "
                    "'_arrowBackward')");
  }
  if (dest && dest != start) {
    const size_t waiting = stage.PickupPeoples().size();
    const size_t needed = kStationPassengers + waiting;
    const size_t places = dest->PeopleLocators().size();
    if (places < needed)
      report.Object(dest->gameObject(),
                    "the destination has " + Plural(places, "passenger place", "passenger places") +
                        ", it needs " + std::to_string(needed) + " (" +
                        std::to_string(kStationPassengers) + " and one for each of the " +
                        Plural(waiting, "waiting passenger", "waiting passengers") + ")");
  }
}

void CheckPassengers(const engine::Scene& scene, const Game::Stage& stage, Report& report) {
  const std::vector<Game::PeopleRef> listed = stage.PickupPeoples();
  for (const Game::PeopleRef& ref : listed) {
    const auto* people = dynamic_cast<const Game::People*>(ref.get());
    if (people && !people->gameObject().compareTag(TagsConstant::People))
      report.Object(people->gameObject(),
                    "a waiting passenger must be tagged '" + std::string(TagsConstant::People) +
                        "' for the train to pick it up, not '" + people->gameObject().tag() + "'");
  }
  // One the Stage does not know would board but find no place at the destination.
  ForEachObject(scene, [&](engine::GameObject& object) {
    auto* people = object.getComponent<Game::People>();
    if (!people) return;
    const bool isListed =
        std::find(listed.begin(), listed.end(), Game::PeopleRef(people)) != listed.end();
    if (!isListed)
      report.Object(object,
                    "a passenger on the stage that the Stage does not list in "
                    "'_pickupPeoples'");
  });
}

void CheckSurfaceAndGoal(const engine::Scene& scene, Report& report) {
  int surfaces = 0;
  int goals = 0;
  ForEachObject(scene, [&](engine::GameObject& object) {
    if (object.compareTag(TagsConstant::SplineDrawer)) {
      ++surfaces;
      if (object.layer() != LayersConstant::SplineDrawer.Index)
        report.Object(object, "the drawing surface is on layer " + std::to_string(object.layer()) +
                                  ", it must be on layer " +
                                  std::to_string(LayersConstant::SplineDrawer.Index) + " ('" +
                                  std::string(LayersConstant::SplineDrawer.Name) + "')");
      if (!object.getComponent<engine::Collider>())
        report.Object(object, "the drawing surface has no collider");
    }
    if (object.compareTag(TagsConstant::Goal)) {
      ++goals;
      if (!TriggerCollider(object))
        report.Object(object, object.getComponent<engine::Collider>()
                                  ? "the goal's collider is not a trigger"
                                  : "the goal has no trigger collider");
    }
  });
  if (surfaces == 0)
    report.Scene("no drawing surface (an object tagged '" +
                 std::string(TagsConstant::SplineDrawer) + "')");
  if (goals == 0)
    report.Scene("no goal (an object tagged '" + std::string(TagsConstant::Goal) + "')");
}

void CheckCars(const engine::Scene& scene, Report& report) {
  ForEachObject(scene, [&](engine::GameObject& object) {
    const auto* car = object.getComponent<Game::Car>();
    if (!car) return;
    if (!object.compareTag(TagsConstant::Obstacle))
      report.Object(object, "a car must be tagged '" + std::string(TagsConstant::Obstacle) +
                                "', not '" + object.tag() + "'");
    if (!TriggerCollider(object))
      report.Object(object, object.getComponent<engine::Collider>()
                                ? "the car's collider is not a trigger"
                                : "the car has no trigger collider");
    const engine::spline::SplineFollower* follower = car->Follower();
    if (!follower)
      report.Object(object, "the car has no spline follower ('_splineFollower')");
    else if (!follower->spline())
      report.Object(object, "the car's follower is on no spline");
  });
}

}  // namespace

std::vector<std::string> CheckStageScene(const std::string& sceneName) {
  Report report(SceneFile(sceneName));
  if (engine::Runtime::exists() || engine::di::ProjectContext::Instance()) {
    report.Scene("cannot check: an engine or an application context is already running");
    return report.Take();
  }
  CheckSession session;
  engine::Scene* scene = nullptr;
  try {
    engine::Engine& engine = session.Start();
    engine::di::SceneLoader loader(engine::di::ProjectContext::InstanceContainer());
    auto op = loader.LoadSceneAsync(sceneName, engine::di::LoadSceneRelationship::None);
    for (int i = 0; i < kLoadFrames && !op->done; ++i) engine.runFrame();
    if (!op->done) {
      report.Scene("the scene did not finish loading");
      return report.Take();
    }
    if (!op->error.empty()) {
      report.Raw(op->error);
      return report.Take();
    }
    scene = op->scene.get();
  } catch (const std::exception& e) {
    // The passenger template (or another asset composition needs) did not load.
    report.Raw(std::string("cannot compose the stage: ") + e.what());
    return report.Take();
  }
  if (!scene) {
    report.Scene("the scene is not loaded after its load");
    return report.Take();
  }

  engine::GameObject* root = scene->findRootWithTag(TagsConstant::Stage);
  const Game::Stage* stage = root ? root->getComponent<Game::Stage>() : nullptr;
  if (!root)
    report.Scene("no root object tagged '" + std::string(TagsConstant::Stage) + "'");
  else if (!stage)
    report.Object(*root,
                  "tagged '" + std::string(TagsConstant::Stage) + "' but has no Stage component");
  if (stage) {
    CheckStations(*stage, report);
    CheckPassengers(*scene, *stage, report);
  }
  CheckSurfaceAndGoal(*scene, report);
  CheckCars(*scene, report);
  return report.Take();
}

std::vector<std::string> CheckStageCatalogue() {
  RegisterContentTypes();
  const std::string file =
      engine::Resources::PathOf(typeid(StageInfoRepository), "StageInfoRepository").string();
  std::vector<std::string> problems;
  std::shared_ptr<StageInfoRepository> catalogue;
  try {
    catalogue = engine::Resources::Load<StageInfoRepository>("StageInfoRepository");
  } catch (const std::exception& e) {
    problems.push_back(e.what());
    return problems;
  }
  // Nothing loaded for the check stays cached.
  engine::Resources::Unload(typeid(StageInfoRepository), "StageInfoRepository");
  if (catalogue->StageInfos().empty()) problems.push_back(file + ": the catalogue lists no stage");
  int position = 0;
  for (const StageInfo& info : catalogue->StageInfos()) {
    ++position;
    const std::string scene = info.Scene();
    const std::string where = file + ": stage " + std::to_string(position) + " (world " +
                              std::to_string(info.Index().World()) + ", level " +
                              std::to_string(info.Index().Level()) + ", stage " +
                              std::to_string(info.Index().Stage()) + ") plays in '" + scene + "'";
    if (!std::filesystem::exists(SceneFile(scene)))
      problems.push_back(where + ", which does not exist (" + SceneFile(scene) + ")");
    const bool listed =
        std::any_of(ScenesConstant::All.begin(), ScenesConstant::All.end(),
                    [&](const ScenesConstant::Entry& e) { return e.Name == scene; });
    if (!listed) problems.push_back(where + ", which is not in the scene list");
  }
  return problems;
}

int RunContentCheck(std::ostream& out) {
  size_t problems = 0;
  size_t stages = 0;
  auto print = [&](const std::vector<std::string>& messages) {
    for (const std::string& m : messages) out << m << "\n";
    problems += messages.size();
  };
  for (const ScenesConstant::Entry& entry : ScenesConstant::All) {
    const std::string name(entry.Name);
    if (name.rfind("Stage", 0) != 0) continue;
    ++stages;
    print(CheckStageScene(name));
  }
  print(CheckStageCatalogue());
  out << "content check: " << Plural(stages, "stage", "stages") << ", "
      << (problems == 0 ? std::string("no problems") : Plural(problems, "problem", "problems"))
      << "\n";
  return problems == 0 ? 0 : 1;
}

}  // namespace railsketch
