/*
 * Starts the game on a temporary content folder and lets a test play it through a scripted
 * pointer. The constructor clears process-wide state, seeds the stored progress, starts the
 * application and resolves the game's objects from the Game scene's container; the other methods
 * read or drive those objects. Press, Release, Tap and ClickReset only script the pointer and
 * leave running a frame to the caller, while Stroke, RunUntil and the methods built on them
 * advance the engine. The destructor takes everything down in a fixed order and deletes the
 * folder.
 */
#include "tests/game/support/GameplayHarness.h"

#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Managers/Core/ManagersBehaviour.h"
#include "app/ApplicationComposition.h"
#include "app/ApplicationInitializer.h"
#include "app/Constants/ScenesConstant.h"
#include "app/ContentTypes.h"
#include "app/GameScenePresenter.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/di/Installer.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneContextRunner.h"
#include "engine/di/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/IStation.h"
#include "game/SplineDrawer.h"
#include "game/Stage.h"
#include "game/TrainSystem.h"
#include "presentation/EffectSystem.h"
#include "presentation/UISystem.h"
#include "stages/StageProgressInfoRepository.h"
#include "tests/Managers/AnalyticsManager/KitAnalyticsTestSupport.h"
#include "tests/support/KitTestSupport.h"
#include "util/PreferencesSerializer.h"

namespace {

namespace fs = std::filesystem;

// A content root made of the shipped content with the fixture stages as the stage scenes
// beside the shipped game scene. Linked, not copied, so the test always sees current content.
fs::path MakeContentRoot(const GameplayHarness::Options& options) {
  // The process id separates test processes running at the same time, and the counter separates
  // harnesses within one process.
  static std::atomic<int> counter{0};
  const fs::path root = fs::temp_directory_path() / ("railsketch-gameplay-" +
                                                     std::to_string(::getpid()) + "-" +
                                                     std::to_string(counter++));
  // A folder left under the same name would make the link creation below fail, because
  // create_symlink does not replace an existing entry.
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  const fs::path shipped = RAILSKETCH_CONTENT_DIR;
  // The scenes folder is a real directory instead of a link, because its entries are chosen one by
  // one below.
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
    if (entry.path().filename() != "scenes")
      fs::create_directory_symlink(entry.path(), root / entry.path().filename());
  fs::create_symlink(shipped / "scenes" / "Game.json", root / "scenes" / "Game.json");
  const fs::path fixtures = fs::path(RAILSKETCH_TEST_FIXTURES) / "gameplay" / "scenes";
  for (const auto& scene : ScenesConstant::All) {
    const std::string name(scene.Name);
    if (name == "Game") continue;
    // The stage's own entry wins, then the default, then the stage's own name. With stages
    // {"Stage2": "StageCar"} and default "StageStraight", Stage2 plays StageCar and Stage3 plays
    // StageStraight; with an empty default, Stage3 plays Stage3.
    const auto it = options.stages.find(name);
    std::string source = it == options.stages.end() ? options.defaultStage : it->second;
    if (source.empty()) source = name;
    const fs::path fixture = fixtures / (source + ".json");
    // A fixture hides a shipped scene of the same name. The link keeps the stage's name whatever
    // it points to, so the game still loads it as "StageN".
    fs::create_symlink(fs::exists(fixture) ? fixture : shipped / "scenes" / (source + ".json"),
                       root / "scenes" / (name + ".json"));
  }
  return root;
}

// A shipped stage's number (from 1) for "StageN", or 0 for anything else.
int ShippedStageNumber(const std::string& scene) {
  for (const auto& s : ScenesConstant::All)
    if (s.Name == scene && s.Index > 0) return s.Index;
  return 0;
}

GameplayHarness::Options OptionsFor(const std::string& stageScene, uint64_t seed,
                                    const engine::render::VideoOptions& video) {
  GameplayHarness::Options options;
  options.seed = seed;
  options.video = video;
  options.defaultStage = stageScene;
  // Clearing the default makes each stage play its own scene. For number 3 the loop stores 0 and 1
  // as cleared, since cleared stages count from 0 while the number counts from 1; number 1 stores
  // none.
  if (const int number = ShippedStageNumber(stageScene)) {
    options.defaultStage.clear();
    for (int i = 0; i + 1 < number; ++i) options.cleared.push_back(i);
  }
  return options;
}

// Runs both before a harness starts and after it ends, so state held for the whole process does
// not pass from one test to the next.
void ResetProcessState() {
  Velunor::ResetKitForTests();
  Game::ApplicationInitializer::ResetForTests();
  StageProgressInfoRepository::ResetForTests();
  PreferencesSerializer::ResetForTests();
  kittest::AnalyticsLog::Get().Clear();
}

}  // namespace

GameplayHarness::GameplayHarness(const std::string& stageScene, uint64_t seed,
                                 const engine::render::VideoOptions& video)
    : GameplayHarness(OptionsFor(stageScene, seed, video)) {}

// The folder is made in the initialiser list because the preferences and the engine both need its
// path.
GameplayHarness::GameplayHarness(Options options) : contentRoot_(MakeContentRoot(options)) {
  ResetProcessState();
  prefs_ = std::make_unique<engine::Preferences>(contentRoot_ / "preferences.json");
  railsketch::RegisterContentTypes();
  engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{
      .seed = options.seed, .video = options.video, .contentRoot = contentRoot_});
  engine_->scenes().setBuilder(engine::content::SceneReader::BuildScene);
  railsketch::ApplySceneList(engine_->scenes());
  engine_->context().setPreferences(prefs_.get());
  // The recording module below registers before the application starts.
  Velunor::ManagersBehaviour::AttachTo(engine_->context());

  // Progress has to be stored before the application starts, because the presenter picks its first
  // stage from it.
  auto progress = StageProgressInfoRepository::GetOrCreate(*prefs_);
  for (int stage : options.cleared) progress->Add(StageProgressInfo(IndexInfo(0, 0, stage)), true);
  Velunor::MultiModuleManagerBase<Velunor::AnalyticsManager, Velunor::AnalyticsModule>::Initialize<
      kittest::RecordingModule>();

  railsketch::StartApplication(engine_->context());
  engine_->scenes().loadScene("Game");
  engine::Scene* game = engine_->scenes().sceneByName("Game");
  // A scene that was not found and a scene without a container both end as null, so the one check
  // below covers both.
  container_ = game ? engine_->sceneContexts().containerOf(*game) : nullptr;
  if (container_ == nullptr) throw std::runtime_error("the Game scene has no composition");
  game_ = container_->Resolve<Game::GameSystem>();
  presenter_ = container_->Resolve<Game::GameScenePresenter>();
  drawer_ = container_->Resolve<Game::SplineDrawer>();
  train_ = container_->Resolve<Game::TrainSystem>();
  ui_ = container_->Resolve<UISystem>();
  // These handlers write to the harness itself, so the subscriptions are kept and disposed of in
  // the destructor.
  subscriptions_.push_back(game_->Success().Subscribe([this](const auto&) { ++successes; }));
  subscriptions_.push_back(game_->Fail().Subscribe([this](const auto&) { ++failures; }));
  if (RunUntil([&] { return PresenterState() == "play"; }, 30) < 0)
    throw std::runtime_error("the presenter did not start the first stage");
}

// The handlers go first, since they point back into this object. The engine goes before the
// preferences, because its context holds a plain pointer to them. The folder goes last, with an
// error code so that a failed delete does not throw from a destructor.
GameplayHarness::~GameplayHarness() {
  for (engine::rx::Subscription& s : subscriptions_) s.Dispose();
  engine_.reset();
  railsketch::StopApplication();
  prefs_.reset();
  ResetProcessState();
  std::error_code ignored;
  fs::remove_all(contentRoot_, ignored);
}

engine::input::ScriptedPointer& GameplayHarness::pointer() {
  return engine_->input().scripted();
}

// Asks the presenter on each call instead of keeping a pointer, because the stage object changes
// when a stage is reloaded or followed by the next. Check HasStage first where none may be loaded.
Game::Stage& GameplayHarness::stage() {
  Game::Stage* stage = presenter_->CurrentStage();
  if (stage == nullptr) throw std::logic_error("no stage is loaded now");
  return *stage;
}

bool GameplayHarness::HasStage() const { return presenter_->CurrentStage() != nullptr; }

std::string GameplayHarness::PresenterState() const {
  const FiniteStateMachine::State* state = presenter_->CurrentState();
  return state ? state->Name() : std::string();
}

std::string GameplayHarness::StageSceneName() const {
  const Game::Stage* stage = presenter_->CurrentStage();
  return stage ? stage->gameObject().scene()->name() : std::string();
}

std::string GameplayHarness::Label() const {
  return container_->Resolve<engine::ui::Text>("DebugStageIndex")->text();
}

// A rectangle that is active itself but sits under an inactive parent counts as hidden.
bool GameplayHarness::Visible(const std::string& id) const {
  return container_->Resolve<engine::ui::UIRect>(id)->gameObject().activeInHierarchy();
}

std::vector<int> GameplayHarness::StoredCleared() const {
  // Opens a second Preferences on the file instead of asking prefs_, so a value that was set but
  // not yet written does not show up.
  const std::string text = engine::Preferences(contentRoot_ / "preferences.json")
                               .GetString(StageProgressInfoRepository::SaveKey, "");
  std::vector<int> out;
  // The JSON parser throws on empty text, so nothing stored returns an empty list here.
  if (text.empty()) return out;
  const auto repo = StageProgressInfoRepository::FromJson(nlohmann::ordered_json::parse(text));
  for (const StageProgressInfo& info : repo.StageProgressInfos())
    out.push_back(info.Index().Stage());
  return out;
}

std::vector<std::string> GameplayHarness::StageReports() const {
  std::vector<std::string> out;
  for (const std::string& line : kittest::AnalyticsLog::Get().Lines()) {
    // Drops the prefix up to the first colon. Without a colon, find returns npos, adding 1 wraps
    // to 0, and the whole line is kept.
    const std::string text = line.substr(line.find(':') + 1);
    if (text.rfind("LogStartLevel", 0) == 0) out.push_back(text);
    // Cuts the line at its first comma and closes the bracket again, so "LogAchieveLevel(001, 5)"
    // becomes "LogAchieveLevel(001)".
    if (text.rfind("LogAchieveLevel", 0) == 0)
      out.push_back(text.substr(0, text.find(',')) + ")");
  }
  return out;
}

std::string GameplayHarness::State() const {
  const FiniteStateMachine::State* state = game_->CurrentState();
  return state ? state->Name() : std::string();
}

// The condition is tested after each frame, so at least one frame runs even if it already holds,
// and a success returns 1 or more.
int GameplayHarness::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int frame = 1; frame <= maxFrames; ++frame) {
    engine_->runFrame();
    if (done()) return frame;
  }
  return -1;
}

int GameplayHarness::RunUntilState(const std::string& state, int maxFrames) {
  return RunUntil([&] { return State() == state; }, maxFrames);
}

engine::Camera& GameplayHarness::MainCamera() const {
  engine::Camera* camera = engine_->render().list().mainCamera();
  if (!camera) throw std::logic_error("the game has no main camera");
  return *camera;
}

// Uses the camera as it stands now. A result kept over several frames goes stale if the camera
// moves, which is why Stroke converts each point just before using it.
engine::Vec2 GameplayHarness::ScreenOf(const engine::Vec3& world) const {
  const engine::Vec3 screen = MainCamera().WorldToScreenPoint(world);
  return {screen.x, screen.y};
}

int GameplayHarness::Stroke(const std::vector<engine::Vec3>& path, float unitsPerFrame,
                            bool release) {
  // An empty path returns before the press, so no frame runs and the pointer is untouched.
  if (path.empty()) return 0;
  int frames = 0;
  pointer().pressAt(ScreenOf(path.front()));
  engine_->runFrame();
  ++frames;
  engine::Vec3 at = path.front();
  for (size_t i = 1; i < path.size(); ++i) {
    const engine::Vec3 to = path[i];
    // Points closer than the tolerance cost no frame. The step must be above zero, or this loop
    // would not end.
    while (glm::distance(at, to) > 1e-4f) {
      const float d = glm::distance(at, to);
      // The last step lands exactly on the point instead of passing it. Two points 12 apart at 5
      // units a frame give stops at 5, 10 and 12, so with the press and the release the stroke
      // takes 5 frames.
      at = d <= unitsPerFrame ? to : at + (to - at) * (unitsPerFrame / d);
      pointer().moveTo(ScreenOf(at));
      engine_->runFrame();
      ++frames;
    }
  }
  // Without a release the finger stays down, and the caller has to lift it.
  if (release) {
    pointer().release();
    engine_->runFrame();
    ++frames;
  }
  return frames;
}

// Aims at the start station, so a stage must be loaded; stage() throws otherwise.
void GameplayHarness::Press() { pointer().pressAt(ScreenOf(stage().StationStart()->Position())); }

void GameplayHarness::Release() { pointer().release(); }

void GameplayHarness::Tap() {
  pointer().tap(ScreenOf(stage().StationStart()->Position()));
}

void GameplayHarness::ClickReset() {
  engine::ui::Button* button = container_->Resolve<engine::ui::Button>("ButtonReset");
  // The rectangle is in pixels, like the pointer's position, so its centre can be tapped without
  // going through the camera.
  const engine::Rect rect = button->gameObject().getComponent<engine::ui::UIRect>()->pixelRect();
  pointer().tap({rect.x + rect.width / 2, rect.y + rect.height / 2});
}

std::vector<engine::Vec3> GameplayHarness::RouteToDestination(
    const std::vector<engine::Vec3>& via) {
  const auto ground = [](engine::Vec3 p) { return engine::Vec3(p.x, 0, p.z); };
  // Starts at the second of the station's two rail points. Both ends of the route are flattened to
  // y = 0, while the points in via are used as given.
  std::vector<engine::Vec3> path{ground(stage().StationStart()->StationSplinePositions().second)};
  path.insert(path.end(), via.begin(), via.end());
  // The drawer completes the route within its assist distance of the station's middle.
  path.push_back(ground(stage().StationDest()->Position()) - engine::Vec3(0, 0, 6));
  return path;
}

int GameplayHarness::PlayRoute(const std::vector<engine::Vec3>& via, int maxFrames) {
  return DriveStroke(RouteToDestination(via), maxFrames);
}

int GameplayHarness::DriveStroke(const std::vector<engine::Vec3>& stroke, int maxFrames) {
  // The frames of the stroke and of the boarding are not part of the result, which counts the
  // drive alone.
  Stroke(stroke);
  // The train leaves under a held finger once the move tutorial is up.
  if (RunUntilState("GameSystem#MoveTutorialState", 600) < 0) return -1;
  // Runs no frame itself; the first frame of the wait below is the first with the finger down.
  Press();
  const int frames = RunUntil(
      [&] {
        const std::string s = State();
        return s == "GameSystem#CompleteState" || s == "GameSystem#FailState";
      },
      maxFrames);
  // Lifts the finger after a timeout too, so a result of -1 does not leave it pressed.
  Release();
  return frames;
}
