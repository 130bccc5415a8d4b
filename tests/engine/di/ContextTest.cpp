/*
 * Checks the life of a Context: installers bind, initialisable services are made and injected,
 * queued objects are injected, Initialize runs, and later disposal and release go in reverse. The
 * services write these steps to one shared log, which the tests compare with the exact expected
 * order. Run does the whole start-up at once, while Compose followed by Initialize splits it in
 * two. The project context is global state, so the fixture resets it after a test.
 */
#include "engine/di/Context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/di/ProjectContext.h"
#include "engine/di/SceneLoader.h"

namespace engine::di {
namespace {

using ::testing::ElementsAre;

// Points into the running fixture. Log does not check it for null, so no logging service may
// outlive its ContextTest.
std::vector<std::string>* g_log = nullptr;
void Log(std::string line) { g_log->push_back(std::move(line)); }

class ContextTest : public ::testing::Test {
 protected:
  ContextTest() { g_log = &log; }
  ~ContextTest() override {
    // Has to come before g_log is cleared, because tearing down the project context still logs.
    // The log member itself is destroyed only after this body.
    ProjectContext::Reset();
    g_log = nullptr;
  }
  std::vector<std::string> log;
};

// A service that records its life: construction, injection, Initialize, Dispose, release.
template <int N>
struct Service : IInitializable, IDisposable {
  Service() { Log("new " + name()); }
  ~Service() override { Log("delete " + name()); }
  void Inject(Container&) { Log("inject " + name()); }
  void Initialize() override { Log("init " + name()); }
  void Dispose() override { Log("dispose " + name()); }
  // Turns the template number into a letter: N = 1 gives "B".
  static std::string name() { return std::string(1, static_cast<char>('A' + N)); }
};
using A = Service<0>;
using B = Service<1>;
using D = Service<3>;

// Disposable but not initialisable: made only when asked for.
template <int N>
struct OnDemand : IDisposable {
  OnDemand() { Log("new " + name()); }
  ~OnDemand() override { Log("delete " + name()); }
  void Dispose() override { Log("dispose " + name()); }
  static std::string name() { return std::string(1, static_cast<char>('A' + N)); }
};
struct Queued {
  void Inject(Container&) { Log("inject queued"); }
};

TEST_F(ContextTest, RunInstallsCreatesInitialisablesInjectsThenInitializesInBindingOrder) {
  // Lives outside the block because the container only holds a raw pointer to it, so it has to
  // outlast the context.
  Queued queued;
  {
    Context context;
    context.AddInstaller([&](Container& c) {
      Log("install 1");
      c.BindInterfacesAndSelfTo<B>().AsSingle();
      c.BindInterfacesAndSelfTo<OnDemand<2>>().AsCached();  // not initialisable: never made
      // Binding an instance queues it for injection. The queue is worked off after the
      // initialisable services are made, so "inject queued" follows "inject A".
      c.Bind<Queued>().FromInstance(&queued);
    });
    context.AddInstaller([&](Container& c) {
      Log("install 2");
      c.BindInterfacesAndSelfTo<A>().AsCached();
    });
    context.Run();
    EXPECT_THAT(log, ElementsAre("install 1", "install 2", "new B", "inject B", "new A",
                                 "inject A", "inject queued", "init B", "init A"));
    // A context composes once, and a second Run must be refused instead of installing the bindings
    // again.
    EXPECT_THROW(context.Run(), std::logic_error);
    log.clear();
  }
  // B was bound first, so A goes first on the way out. The dispose pass is complete before the
  // first object is deleted.
  EXPECT_THAT(log, ElementsAre("dispose A", "dispose B", "delete A", "delete B"));
}

TEST_F(ContextTest, ComposeInjectsAndInitializeRunsLaterOnce) {
  Queued late;
  Context context;
  EXPECT_THROW(context.Initialize(), std::logic_error) << "nothing composed yet";
  context.AddInstaller([](Container& c) { c.BindInterfacesAndSelfTo<A>().AsCached(); });
  // Stops after injection: the log has no "init A" until Initialize is called.
  context.Compose();
  EXPECT_THAT(log, ElementsAre("new A", "inject A"));
  context.container()->QueueForInject(late);
  context.Initialize();
  EXPECT_THAT(log, ElementsAre("new A", "inject A", "inject queued", "init A"))
      << "objects queued after composing are injected before anything initialises";
  EXPECT_THROW(context.Initialize(), std::logic_error);
}

TEST_F(ContextTest, DisposesInReverseBindingOrderOnceThenReleases) {
  // Held by pointer so that reset() can destroy the context separately, which keeps the release
  // lines apart from the dispose lines.
  auto context = std::make_unique<Context>();
  context->AddInstaller([](Container& c) {
    c.BindInterfacesAndSelfTo<A>().AsSingle();
    c.BindInterfacesAndSelfTo<A>().AsSingle();  // the same single object: disposed once
    c.BindInterfacesAndSelfTo<B>().AsCached();
    c.BindInterfacesAndSelfTo<OnDemand<2>>().AsCached();  // made below, on request
    c.BindInterfacesAndSelfTo<OnDemand<3>>().AsCached();  // never asked for: never disposed
    // Service<3> and OnDemand<3> both log as D. The exact match allows one "dispose D", so it also
    // proves that the unrequested one was not disposed.
    c.BindInterfacesAndSelfTo<D>().AsCached();
  });
  context->Run();
  context->container()->Resolve<OnDemand<2>>();
  log.clear();
  context->Dispose();
  // C was made last but is bound between B and D, and disposal goes by the binding's place.
  EXPECT_THAT(log, ElementsAre("dispose D", "dispose C", "dispose B", "dispose A"));
  log.clear();
  // A second call does nothing. The destructor must not dispose again either, as the log after
  // reset() holds only deletes.
  context->Dispose();
  EXPECT_TRUE(log.empty());
  context.reset();
  // Released in reverse order of creation: C was made last, on request.
  EXPECT_THAT(log, ElementsAre("delete C", "delete D", "delete B", "delete A"));
}

TEST_F(ContextTest, ProjectContextRunsOnceAndIsTheDefaultParent) {
  struct ProjectInstaller : Installer {
    void InstallBindings(Container& c) override { c.BindInterfacesAndSelfTo<A>().AsSingle(); }
  };
  std::vector<std::unique_ptr<Installer>> installers;
  installers.push_back(std::make_unique<ProjectInstaller>());
  // Takes over the installers and has composed and initialised the context by the time it returns.
  ProjectContext& project = ProjectContext::Start(std::move(installers));
  EXPECT_EQ(ProjectContext::Instance(), &project);
  EXPECT_THAT(log, ElementsAre("new A", "inject A", "init A"));
  // Refused as long as a project context exists. Only Reset clears the way for another Start.
  EXPECT_THROW(ProjectContext::Start({}), std::logic_error);

  Context scene(ProjectContext::InstanceContainer());
  scene.Run();
  // The scene has no binding for A, so both lookups must end at the project's object.
  EXPECT_EQ(scene.container()->Resolve<A>(), project.container()->Resolve<A>());
  EXPECT_NE(scene.container()->Resolve<SceneLoader>(), project.container()->Resolve<SceneLoader>())
      << "every context has its own scene loader";

  log.clear();
  ProjectContext::Reset();
  EXPECT_EQ(ProjectContext::Instance(), nullptr);
  EXPECT_THAT(log, ElementsAre("dispose A", "delete A"));
}

TEST_F(ContextTest, FailedProjectStartLeavesNothingBehind) {
  struct Broken : Installer {
    void InstallBindings(Container& c) override {
      c.BindInterfacesAndSelfTo<A>().AsSingle();
      // Composing has to resolve this binding because its contract is IInitializable, and the null
      // result makes the start fail. A is bound first, so it is already made and injected by then.
      c.Bind<IInitializable>().FromMethod([](Container&) -> IInitializable* { return nullptr; });
    }
  };
  std::vector<std::unique_ptr<Installer>> installers;
  installers.push_back(std::make_unique<Broken>());
  EXPECT_THROW(ProjectContext::Start(std::move(installers)), ResolveError);
  EXPECT_EQ(ProjectContext::Instance(), nullptr);
  // No "init A": the failure came before initialising, yet the object already made is still
  // disposed and deleted.
  EXPECT_THAT(log, ElementsAre("new A", "inject A", "dispose A", "delete A"));
  // Would throw logic_error if the failed attempt still counted as the running project context.
  EXPECT_NO_THROW(ProjectContext::Start({}));
}

}  // namespace
}  // namespace engine::di
