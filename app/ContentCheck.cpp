/*
 * Loads game content from a root folder through the engine's own reader and the dependency
 * container, and gathers problems as text instead of stopping at the first. CheckContent joins
 * three passes: asset files with the non-stage scenes, then each stage scene composed and
 * inspected live, then the stage catalogue. The first two passes each build a short-lived
 * CheckSession, which changes process-wide state, so they refuse to run beside a live engine or
 * context and have to follow one another. WithoutEchoes finally drops messages that only quote
 * another one.
 */
#include "app/ContentCheck.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Managers/Config/AppConfig.h"
#include "Managers/Config/KitContentTypes.h"
#include "Managers/GeneratedScripts/AdCategory.h"
#include "app/Constants/LayersConstant.h"
#include "app/Constants/ResourcesConstant.h"
#include "app/Constants/ScenesConstant.h"
#include "app/Constants/TagsConstant.h"
#include "app/ContentTypes.h"
#include "app/StageTemplateInstaller.h"
#include "engine/assembly/Engine.h"
#include "engine/content/ContentError.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/di/Installer.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneLoader.h"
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
// Stations stand on the ground (y = 0); a platform may sit a little above or sink a little.
constexpr float kGroundTolerance = 1.0f;

// Report uses the same text as its message prefix and searches for it in loader messages, so a
// change in how the path is spelled here affects Report::Raw too.
std::string SceneFile(const std::filesystem::path& root, const std::string& sceneName) {
  return (root / "scenes" / (sceneName + ".json")).string();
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
    // The search is for the exact path text anywhere in the message. Without it, a loader message
    // that already begins with the path would show it twice.
    messages_.push_back(message.find(file_) == std::string::npos ? file_ + ": " + message
                                                                 : message);
  }
  // Moves the messages out rather than copying them, so this has to be the last call on a report.
  // Each return of CheckStageScene ends with it.
  std::vector<std::string> Take() { return std::move(messages_); }

 private:
  std::string file_;
  std::vector<std::string> messages_;
};

// The check's own engine, reading `root`, and application-level context; tearing it down
// leaves the process as it was found (what was loaded goes with the engine).
class CheckSession {
 public:
  // The loader logs each failed scene load; the check reports it as its own message, so the
  // log stays quiet meanwhile rather than saying everything twice.
  explicit CheckSession(std::filesystem::path root)
      : root_(std::move(root)), previousLevel_(spdlog::get_level()) {
    // The level is global to spdlog, so the old one is saved in the initializer list before this
    // line overwrites it.
    spdlog::set_level(spdlog::level::off);
  }
  // Runs on each way out of a check, also after a start that threw halfway. The engine goes first,
  // with the scenes and assets it holds, and the application context they were composed against
  // goes after it. CheckContentFiles never starts a context, so the Reset here also has to work
  // when there is none.
  ~CheckSession() {
    engine_.reset();
    engine::di::ProjectContext::Reset();
    spdlog::set_level(previousLevel_);
  }
  // A second owner would reset the one project context and restore the log level twice.
  CheckSession(const CheckSession&) = delete;
  CheckSession& operator=(const CheckSession&) = delete;

  // An engine to load content with, and nothing of the application.
  engine::Engine& StartEngine() {
    // Both registrations come before the first load, because CheckAssetFiles takes its folders and
    // types from the registry. They run again in each session: a full CheckContent calls
    // RegisterContentTypes 17 times (files, 15 stages, catalogue), so registration has to be
    // repeatable.
    RegisterContentTypes();
    Velunor::RegisterKitContentTypes();
    engine::EngineOptions options;
    options.contentRoot = root_;
    // Stored in the member at once, so that if a later step of Start throws, engine() still
    // returns this engine for the fallback in CheckStageScene.
    engine_ = std::make_unique<engine::Engine>(options);
    engine_->scenes().setBuilder(engine::content::SceneReader::BuildScene);
    return *engine_;
  }

  engine::Engine& Start() {
    // The engine has to exist first, since its resources load the installer asset. If that load
    // throws, no project context has been started and the exception goes on to the caller.
    StartEngine();
    // The templates at application level, from the asset the game installs them from (a
    // stage needs nothing else of the application level).
    auto templates = engine_->resources().Load<Game::StageTemplateInstaller>(
        std::string(ResourcesConstant::StageTemplateInstaller));
    std::vector<std::unique_ptr<engine::di::Installer>> installers;
    // The lambda holds the shared pointer by value, so the installer asset lives as long as the
    // function does, even after this method returns.
    installers.push_back(std::make_unique<engine::di::FunctionInstaller>(
        [templates](engine::di::Container& c) { templates->InstallBindings(c); }));
    engine::di::ProjectContext::Start(std::move(installers));
    return *engine_;
  }

  // The engine once started, else null.
  engine::Engine* engine() const { return engine_.get(); }

 private:
  std::filesystem::path root_;
  spdlog::level::level_enum previousLevel_;
  std::unique_ptr<engine::Engine> engine_;
};

// Visits depth first, a parent before its children, starting from each root in turn. The lambda
// calls itself through the std::function variable, which is why that variable has its full type
// written out and is captured by reference. The visitor should leave the hierarchy as it is,
// because the loops are walking the root and child lists meanwhile.
void ForEachObject(const engine::Scene& scene,
                   const std::function<void(engine::GameObject&)>& visit) {
  std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& object) {
    visit(object);
    for (engine::Transform* child : object.transform().children()) walk(child->gameObject());
  };
  for (engine::GameObject* root : scene.rootObjects()) walk(*root);
}

// Returns the first collider that is a trigger, so an object with one solid collider and one
// trigger passes. Null means either no collider or only solid ones; callers that need to tell
// these apart ask for any collider as well.
engine::Collider* TriggerCollider(const engine::GameObject& object) {
  for (engine::Collider* c : object.getComponents<engine::Collider>())
    if (c->isTrigger()) return c;
  return nullptr;
}

// Only 1 takes the singular, so zero reads "0 stages".
std::string Plural(size_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Reports on both stations independently: each block tests its own pointer, so a missing
// destination does not hide a fault of the start station. The casts give null for an unset field
// and also for an object that is not a Game::Station, and both are reported as missing.
void CheckStations(const Game::Stage& stage, Report& report) {
  const engine::GameObject& root = stage.gameObject();
  const auto* start = dynamic_cast<const Game::Station*>(stage.StationStart());
  const auto* dest = dynamic_cast<const Game::Station*>(stage.StationDest());
  if (!start) report.Object(root, "no start station ('_stationStart')");
  if (!dest) report.Object(root, "no destination ('_stationDest')");
  // The test of start keeps two missing stations, which are both null and so compare equal, from
  // being reported as one shared station too.
  if (start && start == dest)
    report.Object(root, "the start station and the destination are the same station");

  for (const Game::Station* station : {start, dest}) {
    if (!station || (station == dest && dest == start)) continue;
    const float height = station->gameObject().transform().position().y;
    // The limit holds in both directions and includes its end: heights 0.8, -0.8 and 1 pass, 1.2
    // and -1.2 are reported.
    if (std::fabs(height) > kGroundTolerance)
      report.Object(station->gameObject(),
                    fmt::format("the {} stands at height {:g}, off the ground (y = 0): the train "
                                "could not reach it",
                                station == start ? "start station" : "destination", height));
  }

  if (start) {
    const size_t places = start->PeopleLocators().size();
    // The start station needs only the fixed ten; waiting passengers count for the destination
    // alone. With 9 locators the message says it has 9 and needs 10.
    if (places < kStationPassengers)
      report.Object(start->gameObject(), "the start station has " +
                                             Plural(places, "passenger place", "passenger places") +
                                             ", it needs " + std::to_string(kStationPassengers));
    if (!start->IsStartStation())
      report.Object(start->gameObject(),
                    "the start station needs both direction arrows ('_arrowForward' and "
                    "'_arrowBackward')");
  }
  // When both fields name one station, that fault is already reported above, and counting its
  // places again as a destination would only add noise.
  if (dest && dest != start) {
    const size_t waiting = stage.PickupPeoples().size();
    // With 3 waiting passengers the destination needs 10 + 3 = 13 places, so 12 is reported and 13
    // passes.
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

// Works from both sides: first the passengers the Stage lists, for their tag, then the People
// components found in the scene, for their look and for being listed. Neither pass alone would
// find both a wrongly tagged entry and a passenger left out of the list.
void CheckPassengers(const engine::Scene& scene, const Game::Stage& stage, Report& report) {
  const std::vector<Game::PeopleRef> listed = stage.PickupPeoples();
  for (const Game::PeopleRef& ref : listed) {
    // An entry that is null or of another type gives null here and is passed over.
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
    // The negative case is tested first, so the cast to size_t only sees values it can hold. With
    // 4 looks the valid indexes are 0 to 3; with no looks, each index is reported.
    if (people->AvatarIndex() < 0 ||
        static_cast<size_t>(people->AvatarIndex()) >= people->LookCount())
      report.Object(object, fmt::format("the avatar index {} picks none of the passenger's {} "
                                        "looks ('_peoples'): it would be invisible",
                                        people->AvatarIndex(), people->LookCount()));
    // The component pointer is wrapped in the list's element type so that std::find can compare
    // the two. This looks for this very passenger, not for one with equal settings.
    const bool isListed =
        std::find(listed.begin(), listed.end(), Game::PeopleRef(people)) != listed.end();
    if (!isListed)
      report.Object(object,
                    "a passenger on the stage that the Stage does not list in "
                    "'_pickupPeoples'");
  });
}

// Needs at least one surface and one goal. Several are accepted, and each one found is checked by
// itself. The counts go up before the other tests, so a faulty surface is reported for its fault
// and not as missing as well.
void CheckSurfaceAndGoal(const engine::Scene& scene, Report& report) {
  int surfaces = 0;
  int goals = 0;
  ForEachObject(scene, [&](engine::GameObject& object) {
    if (object.compareTag(TagsConstant::SplineDrawer)) {
      ++surfaces;
      // Compares the layer's index, 9, and not its mask, 512.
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
      // The second lookup only chooses the wording: a solid collider needs its trigger setting
      // changed, while a missing one has to be added.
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

// Each position the reader takes is within bounds; offsets of nested objects may still add up.
void CheckExtent(const engine::Scene& scene, Report& report) {
  ForEachObject(scene, [&](engine::GameObject& object) {
    const engine::Vec3 p = object.transform().position();
    // One axis beyond the limit is enough, in either direction; a position exactly on the limit
    // passes.
    if (std::fabs(p.x) > engine::content::kMaxExtent ||
        std::fabs(p.y) > engine::content::kMaxExtent ||
        std::fabs(p.z) > engine::content::kMaxExtent)
      report.Object(object,
                    fmt::format("stands at ({:g}, {:g}, {:g}), beyond {:.0f} units: nothing "
                                "of a stage is that far out",
                                p.x, p.y, p.z, engine::content::kMaxExtent));
  });
}

// Starts from the Car component and not from the tag, so a car with the wrong tag is still found.
// An object tagged Obstacle that has no Car is left alone.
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
    // The follower is tested before its spline is read through it, so a car gets one of these two
    // messages at most.
    if (!follower)
      report.Object(object, "the car has no spline follower ('_splineFollower')");
    else if (!follower->spline())
      report.Object(object, "the car's follower is on no spline");
  });
}

// What the game needs of its configuration beyond what the reader checks: every ad unit
// names a category and has an id (the kit looks units up by category; AdCategory
// is generated from both lists). Messages name the field, never a value: the file holds ids.
void CheckAdUnits(const Velunor::MAXAdsConfigPlatform& platform, const std::string& field,
                  const std::string& file, std::vector<std::string>& problems) {
  const auto& units = platform.AdUnitList;
  for (size_t i = 0; i < units.size(); ++i) {
    // The quote opened before the field name is closed by the text each message adds, which gives
    // for example 'MAXAds.IOS.AdUnitList[2].Category'. List positions count from 0. One unit can
    // produce both messages.
    const std::string where = file + ": field '" + field + ".AdUnitList[" + std::to_string(i) + "]";
    if (!Velunor::AdCategoryFromName(units[i].Category))
      problems.push_back(where +
                         ".Category': names no AdCategory (the ad kit would ignore the unit)");
    if (units[i].AdUnitId.empty()) problems.push_back(where + ".AdUnitId': no ad unit id");
  }
}

// Both platforms are checked whatever platform the check itself runs on.
void CheckAppConfig(const Velunor::AppConfig& config, const std::string& file,
                    std::vector<std::string>& problems) {
  CheckAdUnits(config.MAXAds.Android, "MAXAds.Android", file, problems);
  CheckAdUnits(config.MAXAds.IOS, "MAXAds.IOS", file, problems);
}

// The object of the application-level composition must carry the installer start-up uses.
void CheckProjectContext(const engine::Prefab& prefab, std::vector<std::string>& problems) {
  // Reads the prefab's JSON and not built objects, and only the components of its top object. A
  // missing list, one that is not an array, or entries that are not objects simply count as no
  // installer found.
  const auto& components = prefab.object().find("components");
  bool found = false;
  if (components != prefab.object().end() && components->is_array())
    for (const auto& c : *components)
      found = found || (c.is_object() && c.value("type", "") == "ApplicationInstaller");
  if (!found)
    problems.push_back(prefab.file() + ": object '" + prefab.object().value("name", "") +
                       "': no ApplicationInstaller (start-up composes the application with it)");
}

// Each asset file of each asset folder, loaded as the game loads it. A folder of one asset
// type holds only that type; in a shared folder (resources) a file named after a type is of
// that type, any other says its type in "type".
void CheckAssetFiles(engine::Resources& resources, std::vector<std::string>& problems) {
  // Grouping by folder first shows whether a folder belongs to one type or is shared, which
  // decides below how a file's type is found. The map keeps folders in name order, so the report's
  // order does not depend on the order of registration.
  std::map<std::string, std::vector<const engine::content::AssetType*>> folders;
  for (const engine::content::AssetType* t : engine::content::Registry::instance().assetTypes())
    folders[t->folder].push_back(t);
  for (const auto& [folder, types] : folders) {
    const std::filesystem::path dir = resources.Root() / folder;
    std::error_code ec;
    // A folder that does not exist is no problem by itself. The error_code overload makes a failed
    // query return false instead of throwing.
    if (!std::filesystem::is_directory(dir, ec)) continue;
    std::vector<std::filesystem::path> files;
    // Takes only the files directly in the folder; subfolders are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.path().extension() == ".json") files.push_back(entry.path());
    // The order of a directory listing is unspecified; sorting keeps the report the same from run
    // to run.
    std::sort(files.begin(), files.end());
    // A file's type may be known only after it has been parsed, so a single secret type in the
    // folder is enough to have these files parsed with the secret flag.
    const bool anySecret =
        std::any_of(types.begin(), types.end(), [](const auto* t) { return t->secret; });
    for (const std::filesystem::path& file : files) {
      const std::string name = file.stem().string();
      // One try for each file, so a broken file adds its message and the loop goes on to the next.
      try {
        // A type once found is kept: with a single type the name comparison below changes nothing,
        // and the JSON is parsed here only if neither the folder nor the file name settles the
        // type.
        const engine::content::AssetType* type = types.size() == 1 ? types.front() : nullptr;
        for (const auto* t : types)
          if (!type && t->name == name) type = t;
        if (!type) {
          const engine::content::Json json =
              engine::content::SceneReader::ParseFile(file, anySecret);
          // The context and the field scope give a failure its file and field. This block relies
          // on fail throwing: the code after it reads the iterator, and later the type, without
          // testing them again.
          engine::content::ReadContext ctx(file.string());
          engine::content::FieldScope scope(ctx, "type");
          const auto it = json.is_object() ? json.find("type") : json.end();
          if (!json.is_object() || it == json.end() || !it->is_string())
            ctx.fail("missing the asset type");
          for (const auto* t : types)
            if (t->name == it->get<std::string>()) type = t;
          if (!type) ctx.fail("'" + it->get<std::string>() + "' is not an asset type of " + folder);
        }
        std::shared_ptr<engine::Asset> asset = resources.Load(type->type, name);
        // The exact type comparison is what permits the static_cast, since the asset was loaded
        // under that same type. The extra checks run only on an asset that loaded without an
        // error.
        if (type->type == typeid(Velunor::AppConfig))
          CheckAppConfig(static_cast<const Velunor::AppConfig&>(*asset), file.string(), problems);
        if (type->type == typeid(engine::Prefab) && name == "ProjectContext")
          CheckProjectContext(static_cast<const engine::Prefab&>(*asset), problems);
      } catch (const engine::content::ContentError& e) {
        // Added without a prefix, while the handler below puts the file in front, since a general
        // exception need not name it.
        problems.push_back(e.what());
      } catch (const std::exception& e) {
        problems.push_back(file.string() + ": " + e.what());
      }
    }
  }
}

// A file that fails because another one does (a prefab with a broken mesh, every stage with
// a broken passenger template) quotes that file's message in its own: keep only the root.
std::vector<std::string> WithoutEchoes(const std::vector<std::string>& problems) {
  // A message is dropped when a different message is contained in it: of "a.json: bad mesh" and
  // "b.json: a.json: bad mesh" only the first stays. The comparison runs against the full list and
  // not against what has been kept, so the order of the messages does not matter.
  std::vector<std::string> kept;
  for (size_t i = 0; i < problems.size(); ++i) {
    bool echo = false;
    // The inequality test matters for duplicates: two identical messages contain each other, and
    // without it both would vanish and the problem would be lost.
    for (size_t j = 0; j < problems.size() && !echo; ++j)
      echo = j != i && problems[i] != problems[j] &&
             problems[i].find(problems[j]) != std::string::npos;
    if (!echo) kept.push_back(problems[i]);
  }
  return kept;
}

}  // namespace

std::vector<std::string> CheckContentFiles(const std::filesystem::path& contentRoot) {
  const std::string root = contentRoot.string();
  // Tested before the session is built, because the session's destructor resets the project
  // context, which here would belong to the running application.
  if (engine::IsMainThread() || engine::di::ProjectContext::Instance())
    return {root + ": cannot check: an engine or an application context is already running"};
  std::vector<std::string> problems;
  CheckSession session(contentRoot);
  try {
    engine::Engine& engine = session.StartEngine();
    CheckAssetFiles(engine.resources(), problems);
    for (const ScenesConstant::Entry& entry : ScenesConstant::All) {
      const std::string name(entry.Name);
      // With start position 0, rfind can match only at the beginning, so this is a prefix test. In
      // the present list it leaves only "Game" to be checked here.
      if (name.rfind("Stage", 0) == 0) continue;  // stages: CheckStageScene
      try {
        // A ContentError costs only this scene and the loop goes on. An exception of another kind
        // leaves the loop for the outer handler, which reports that the check could not be carried
        // out.
        engine::content::SceneReader::CheckSceneFile(engine.scenes(), SceneFile(contentRoot, name));
      } catch (const engine::content::ContentError& e) {
        problems.push_back(e.what());
      }
    }
  } catch (const std::exception& e) {
    problems.push_back(root + ": cannot check: " + e.what());
  }
  return WithoutEchoes(problems);
}

// Composes the stage in a session of its own, so nothing carries over from one stage to the next,
// and then inspects the live objects. If the scene cannot be brought up, it returns early with the
// load problems; otherwise the later checks add to one report, so a single run shows several
// faults.
std::vector<std::string> CheckStageScene(const std::filesystem::path& contentRoot,
                                         const std::string& sceneName) {
  Report report(SceneFile(contentRoot, sceneName));
  if (engine::IsMainThread() || engine::di::ProjectContext::Instance()) {
    report.Scene("cannot check: an engine or an application context is already running");
    return report.Take();
  }
  CheckSession session(contentRoot);
  engine::Scene* scene = nullptr;
  try {
    engine::Engine& engine = session.Start();
    engine::di::SceneLoader loader(&engine.context(),
                                   engine::di::ProjectContext::InstanceContainer());
    auto op = loader.LoadSceneAsync(sceneName, engine::di::LoadSceneRelationship::None);
    // Nothing else runs the engine here, so the check steps the frames itself until the load is
    // done. The limit of 10 keeps a load that never completes from hanging the check.
    for (int i = 0; i < kLoadFrames && !op->done; ++i) engine.runFrame();
    if (!op->done) {
      report.Scene("the scene did not finish loading");
      return report.Take();
    }
    // An operation can be done and still have failed, so the error is read before the scene is
    // used.
    if (!op->error.empty()) {
      report.Raw(op->error);
      return report.Take();
    }
    // The operation object ends with this block, so from here on the raw pointer relies on the
    // engine keeping the scene loaded. The session was declared earlier and lives until the
    // function returns.
    scene = op->scene.get();
  } catch (const std::exception& e) {
    // The passenger template (or another asset composition needs) did not load. The file's
    // own faults still show: they are independent of the one that stopped the composition.
    report.Raw(std::string("cannot compose the stage: ") + e.what());
    try {
      // Null when the engine itself could not be built; then there is nothing to read the file
      // with, and the first message stands alone.
      if (engine::Engine* engine = session.engine())
        engine::content::SceneReader::CheckSceneFile(engine->scenes(),
                                                     SceneFile(contentRoot, sceneName));
    } catch (const std::exception& own) {
      report.Raw(own.what());
    }
    return report.Take();
  }
  if (!scene) {
    report.Scene("the scene is not loaded after its load");
    return report.Take();
  }

  engine::GameObject* root = scene->findRootWithTag(TagsConstant::Stage);
  // Null both without a tagged root and when the root lacks the component; the messages below keep
  // the two cases apart.
  const Game::Stage* stage = root ? root->getComponent<Game::Stage>() : nullptr;
  if (!root)
    report.Scene("no root object tagged '" + std::string(TagsConstant::Stage) + "'");
  else if (!stage)
    report.Object(*root,
                  "tagged '" + std::string(TagsConstant::Stage) + "' but has no Stage component");
  // Stations and passengers are reached through the Stage. The checks after this block need only
  // the scene, so they still report when the Stage is missing.
  if (stage) {
    CheckStations(*stage, report);
    CheckPassengers(*scene, *stage, report);
  }
  CheckSurfaceAndGoal(*scene, report);
  CheckCars(*scene, report);
  CheckExtent(*scene, report);
  return report.Take();
}

// Uses a Resources object and no engine or context, so it needs neither a CheckSession nor the
// guard of the other two passes. It checks the entries of the catalogue against the scene files on
// disk and against the built-in scene list.
std::vector<std::string> CheckStageCatalogue(const std::filesystem::path& contentRoot) {
  RegisterContentTypes();
  // Read on its own: nothing loaded for the check stays cached.
  engine::Resources resources(contentRoot);
  const std::string file =
      resources.PathOf(typeid(StageInfoRepository), "StageInfoRepository").string();
  std::vector<std::string> problems;
  std::shared_ptr<StageInfoRepository> catalogue;
  try {
    catalogue = resources.Load<StageInfoRepository>("StageInfoRepository");
  } catch (const std::exception& e) {
    problems.push_back(e.what());
    // Without a loaded catalogue the tests below have nothing to work on.
    return problems;
  }
  // An empty catalogue lacks the first stage too; the else reports that as one problem and not as
  // two.
  if (catalogue->StageInfos().empty())
    problems.push_back(file + ": the catalogue lists no stage");
  else if (catalogue->Get(IndexInfo::Zero) == nullptr)
    problems.push_back(file +
                       ": the catalogue has no first stage (world 0, level 0, stage 0), "
                       "where play starts");
  int position = 0;
  for (const StageInfo& info : catalogue->StageInfos()) {
    // Raised before use, so the first entry reads "stage 1". The world, level and stage numbers
    // beside it are printed as stored, and there the first stage is 0, 0, 0.
    ++position;
    const std::string scene = info.Scene();
    const std::string where = file + ": stage " + std::to_string(position) + " (world " +
                              std::to_string(info.Index().World()) + ", level " +
                              std::to_string(info.Index().Level()) + ", stage " +
                              std::to_string(info.Index().Stage()) + ") plays in '" + scene + "'";
    // The file test and the list test are independent: a scene may exist on disk without being
    // listed, or the reverse, and one entry can get both messages.
    if (!std::filesystem::exists(SceneFile(contentRoot, scene)))
      problems.push_back(where + ", which does not exist (" + SceneFile(contentRoot, scene) + ")");
    const bool listed =
        std::any_of(ScenesConstant::All.begin(), ScenesConstant::All.end(),
                    [&](const ScenesConstant::Entry& e) { return e.Name == scene; });
    if (!listed) problems.push_back(where + ", which is not in the scene list");
  }
  return problems;
}

// Runs the passes one after another, so each session is gone before the next begins. The stage
// scenes come from the built-in list and not from the catalogue, so a stage the catalogue leaves
// out is still checked.
std::vector<std::string> CheckContent(const std::filesystem::path& contentRoot, size_t* stages) {
  std::vector<std::string> problems = CheckContentFiles(contentRoot);
  size_t count = 0;
  for (const ScenesConstant::Entry& entry : ScenesConstant::All) {
    const std::string name(entry.Name);
    if (name.rfind("Stage", 0) != 0) continue;
    // Counts the stages in the list, whether or not they pass: 15 at present.
    ++count;
    for (std::string& m : CheckStageScene(contentRoot, name)) problems.push_back(std::move(m));
  }
  for (std::string& m : CheckStageCatalogue(contentRoot)) problems.push_back(std::move(m));
  // The count is optional; a caller that does not want it passes null.
  if (stages) *stages = count;
  // CheckContentFiles has already filtered its own messages, but a stage report can quote an
  // asset's message from that pass, which shows only once the lists are joined.
  return WithoutEchoes(problems);
}

// Prints one line for each problem and then a summary such as "content check: 15 stages, no
// problems". The result suits a process exit code: 0 without problems, and 1 for however many
// there are.
int RunContentCheck(std::ostream& out, const std::filesystem::path& contentRoot) {
  size_t stages = 0;
  const std::vector<std::string> problems = CheckContent(contentRoot, &stages);
  for (const std::string& m : problems) out << m << "\n";
  out << "content check: " << Plural(stages, "stage", "stages") << ", "
      << (problems.empty() ? std::string("no problems")
                           : Plural(problems.size(), "problem", "problems"))
      << "\n";
  return problems.empty() ? 0 : 1;
}

}  // namespace railsketch
