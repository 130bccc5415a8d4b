#include "tests/game/support/GameplayHarness.h"

#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "Managers/AdManager/AdManager.h"
#include "Managers/AdManager/DummyAdModule.h"
#include "Managers/Core/KitTestSupport.h"
#include "app/ContentTypes.h"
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
#include "engine/ui/UIRect.h"
#include "game/IStation.h"
#include "game/SplineDrawer.h"
#include "game/Stage.h"
#include "game/TrainSystem.h"
#include "presentation/EffectSystem.h"
#include "presentation/UISystem.h"
#include "services/AdService.h"
#include "services/HapticFeedbackService.h"

namespace {

namespace fs = std::filesystem;

// A content root made of the shipped content with the fixture stages beside the shipped
// scenes. Directories are linked, not copied, so the test always sees current content.
fs::path MakeContentRoot() {
  static std::atomic<int> counter{0};
  const fs::path root = fs::temp_directory_path() / ("railsketch-gameplay-" +
                                                     std::to_string(::getpid()) + "-" +
                                                     std::to_string(counter++));
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  const fs::path shipped = RAILSKETCH_CONTENT_DIR;
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
    if (entry.path().filename() != "scenes")
      fs::create_directory_symlink(entry.path(), root / entry.path().filename());
  // The shipped scenes (the game and its stages), then the fixture stages.
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped / "scenes"))
    fs::create_symlink(entry.path(), root / "scenes" / entry.path().filename());
  const fs::path fixtures = fs::path(RAILSKETCH_TEST_FIXTURES) / "gameplay" / "scenes";
  for (const fs::directory_entry& entry : fs::directory_iterator(fixtures))
    fs::create_symlink(entry.path(), root / "scenes" / entry.path().filename());
  return root;
}

engine::Scene* LoadComposed(engine::Engine& engine, const std::string& name,
                            std::function<void(engine::di::Container&)> extra) {
  engine::di::SceneLoader loader(engine::di::ProjectContext::InstanceContainer());
  auto op = loader.LoadSceneAsync(name, engine::di::LoadSceneRelationship::None, std::move(extra));
  for (int i = 0; i < 10 && !op->done; ++i) engine.runFrame();
  if (!op->done || !op->error.empty())
    throw std::runtime_error("loading " + name + " failed: " + op->error);
  return op->scene.get();
}

}  // namespace

GameplayHarness::GameplayHarness(const std::string& stageScene, uint64_t seed,
                                 const engine::render::VideoOptions& video)
    : contentRoot_(MakeContentRoot()), previousRoot_(engine::Resources::Root()) {
  Velunor::ResetKitForTests();
  engine::Resources::SetRoot(contentRoot_);
  railsketch::RegisterContentTypes();
  engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.seed = seed, .video = video});
  engine_->scenes().setBuilder(engine::content::SceneReader::BuildScene);

  // The interstitial cannot show in a test (no consent, no ad): it closes at once.
  Velunor::AdManager* adManager = Velunor::AdManager::Initialize<Velunor::DummyAdModule>();
  std::vector<std::unique_ptr<engine::di::Installer>> app;
  app.push_back(std::make_unique<engine::di::FunctionInstaller>([adManager](
                                                                    engine::di::Container& c) {
    c.Bind<Velunor::AdManager>().FromInstance(adManager);
    c.Bind<AdService>().AsSingle();
    c.Bind<HapticFeedbackService>().AsSingle();
    c.Bind<engine::Prefab>()
        .FromInstance(engine::Resources::Load<engine::Prefab>("People"))
        .WithId("PeopleTemplate");
  }));
  engine::di::ProjectContext::Start(std::move(app));

  engine::Scene* game = LoadComposed(*engine_, "Game", [](engine::di::Container& c) {
    c.Bind<engine::Prefab>()
        .FromInstance(engine::Resources::Load<engine::Prefab>("SuccessEffect"))
        .WithId("SuccessEffectTemplate");
    c.Bind<Game::EffectSystem>().AsCached();
    c.Bind<UISystem>().AsCached();
    c.Bind<Game::GameSystem>().AsCached();
  });
  container_ = engine_->sceneContexts().containerOf(*game);
  game_ = container_->Resolve<Game::GameSystem>();
  drawer_ = container_->Resolve<Game::SplineDrawer>();
  train_ = container_->Resolve<Game::TrainSystem>();
  ui_ = container_->Resolve<UISystem>();
  subscriptions_.push_back(game_->Success().Subscribe([this](const auto&) { ++successes; }));
  subscriptions_.push_back(game_->Fail().Subscribe([this](const auto&) { ++failures; }));

  engine::Scene* stage = LoadComposed(*engine_, stageScene, {});
  engine::GameObject* root = stage->findRootWithTag("Stage");
  if (root == nullptr || (stage_ = root->getComponent<Game::Stage>()) == nullptr)
    throw std::runtime_error(stageScene + " has no Stage root");
  game_->SetStage(*stage_);
}

GameplayHarness::~GameplayHarness() {
  for (engine::rx::Subscription& s : subscriptions_) s.Dispose();
  engine_.reset();
  engine::di::ProjectContext::Reset();
  Velunor::ResetKitForTests();
  engine::Resources::SetRoot(previousRoot_);
  std::error_code ignored;
  fs::remove_all(contentRoot_, ignored);
}

engine::input::ScriptedPointer& GameplayHarness::pointer() {
  return engine::input::Input::current().scripted();
}

std::string GameplayHarness::State() const {
  const FiniteStateMachine::State* state = game_->CurrentState();
  return state ? state->Name() : std::string();
}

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

engine::Vec2 GameplayHarness::ScreenOf(const engine::Vec3& world) const {
  const engine::Vec3 screen = engine::Camera::main()->WorldToScreenPoint(world);
  return {screen.x, screen.y};
}

int GameplayHarness::Stroke(const std::vector<engine::Vec3>& path, float unitsPerFrame,
                            bool release) {
  if (path.empty()) return 0;
  int frames = 0;
  pointer().pressAt(ScreenOf(path.front()));
  engine_->runFrame();
  ++frames;
  engine::Vec3 at = path.front();
  for (size_t i = 1; i < path.size(); ++i) {
    const engine::Vec3 to = path[i];
    while (glm::distance(at, to) > 1e-4f) {
      const float d = glm::distance(at, to);
      at = d <= unitsPerFrame ? to : at + (to - at) * (unitsPerFrame / d);
      pointer().moveTo(ScreenOf(at));
      engine_->runFrame();
      ++frames;
    }
  }
  if (release) {
    pointer().release();
    engine_->runFrame();
    ++frames;
  }
  return frames;
}

void GameplayHarness::Press() { pointer().pressAt(ScreenOf(stage_->StationStart()->Position())); }

void GameplayHarness::Release() { pointer().release(); }

void GameplayHarness::Tap() {
  pointer().tap(ScreenOf(stage_->StationStart()->Position()));
}

void GameplayHarness::ClickReset() {
  engine::ui::Button* button = container_->Resolve<engine::ui::Button>("ButtonReset");
  const engine::Rect rect = button->gameObject().getComponent<engine::ui::UIRect>()->pixelRect();
  pointer().tap({rect.x + rect.width / 2, rect.y + rect.height / 2});
}

std::vector<engine::Vec3> GameplayHarness::RouteToDestination(
    const std::vector<engine::Vec3>& via) const {
  auto ground = [](engine::Vec3 p) { return engine::Vec3(p.x, 0, p.z); };
  const auto [startFirst, startSecond] = stage_->StationStart()->StationSplinePositions();
  const auto [destFirst, destSecond] = stage_->StationDest()->StationSplinePositions();
  std::vector<engine::Vec3> path{ground(startSecond)};
  for (const engine::Vec3& v : via) path.push_back(ground(v));
  path.push_back(ground(destFirst));
  (void)startFirst;
  (void)destSecond;
  return path;
}
