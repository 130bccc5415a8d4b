// The manager bases, the module cache and the pause/resume/quit fan-out.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/Core/ManagerModuleCache.h"
#include "Managers/Core/ManagersBehaviour.h"
#include "Managers/Core/ModuleManagerBase.h"
#include "Managers/Core/MultiModuleManagerBase.h"
#include "Managers/Core/SimpleManagerBase.h"
#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/support/KitTestSupport.h"

namespace {

using Velunor::ManagerModule;

// What happened, in order, across all test managers and modules.
std::vector<std::string> g_events;

// Writes each callback to g_events under the name of the concrete class, so a test can compare the
// order of calls as a list of strings. A subclass that leaves name() as it is would be
// indistinguishable from its parent in that list.
class CountingModule : public ManagerModule {
 public:
  void OnInitialize() override { g_events.push_back(name() + ".OnInitialize"); }
  void OnPause() override { g_events.push_back(name() + ".OnPause"); }
  void OnResume() override { g_events.push_back(name() + ".OnResume"); }
  void OnQuit() override { g_events.push_back(name() + ".OnQuit"); }
  virtual std::string name() const = 0;
};

// The module base that the managers below are declared with; whatever they hold is seen through
// this type.
class ServiceModule : public CountingModule {};
class ModuleA : public ServiceModule {
 public:
  std::string name() const override { return "A"; }
};
class ModuleB : public ServiceModule {
 public:
  std::string name() const override { return "B"; }
};
// Is a ModuleA by inheritance yet a class of its own, which lets the tests tell a lookup that
// accepts base classes from one that wants the exact class.
class ModuleASub : public ModuleA {
 public:
  std::string name() const override { return "ASub"; }
};
class OtherModule : public CountingModule {
 public:
  std::string name() const override { return "Other"; }
};

// Records whether its module was initialised by the time its own OnInitialize ran, and
// whether it was registered for pause/resume by then.
class SingleManager : public Velunor::ModuleManagerBase<SingleManager, ServiceModule> {
 public:
  void OnInitialize() override {
    g_events.push_back("Single.OnInitialize");
    // Looks for this very manager in the callback list while its own OnInitialize is still
    // running.
    registeredDuringInitialize =
        std::count(Velunor::ManagersBehaviour::CallbackObjects().begin(),
                   Velunor::ManagersBehaviour::CallbackObjects().end(), this) > 0;
  }
  void OnPause() override { g_events.push_back("Single.OnPause"); }
  void OnQuit() override { g_events.push_back("Single.OnQuit"); }
  // Starts as true so that a false can only come from OnInitialize having run and found the
  // manager missing.
  bool registeredDuringInitialize = true;
};

// Has no callbacks of its own, so it adds nothing to g_events; any entry seen after its start-up
// would come from its module.
class SecondManager : public Velunor::ModuleManagerBase<SecondManager, ServiceModule> {};

class MultiManager : public Velunor::MultiModuleManagerBase<MultiManager, ServiceModule> {
 public:
  void OnInitialize() override { g_events.push_back("Multi.OnInitialize"); }
};

class PlainManager : public Velunor::SimpleManagerBase<PlainManager> {
 public:
  void OnInitialize() override { g_events.push_back("Plain.OnInitialize"); }
  // Adds to the callback list while the list is being walked, so the walk has to tolerate growth.
  // A second pause registers the same object again, which must not make it be called twice.
  void OnPause() override {
    g_events.push_back("Plain.OnPause");
    // Joins during a pass: notified from the next pass on.
    Velunor::ManagersBehaviour::RegisterCallbackObject(&late);
  }
  // Lives inside the manager, so the registered pointer is good only as long as the manager
  // exists.
  class Late : public CountingModule {
   public:
    std::string name() const override { return "Late"; }
  } late;
};

// Gives nullptr when no such object is there, which the tests use to show that it has not been
// made yet or is gone.
engine::GameObject* FindHiddenObject(engine::Engine& engine) {
  for (engine::GameObject* go : engine.scenes().persistentScene().rootObjects())
    if (go->name() == Velunor::ManagersBehaviour::kObjectName) return go;
  return nullptr;
}

// The kit's reset knows the kit's managers only; this file's own managers go first.
void ResetKitAndTheseManagers() {
  Velunor::KitTestAccess::ForgetManager<SingleManager>();
  Velunor::KitTestAccess::ForgetManager<SecondManager>();
  Velunor::KitTestAccess::ForgetManager<MultiManager>();
  Velunor::KitTestAccess::ForgetManager<PlainManager>();
  Velunor::ResetKitForTests();
}

class ManagerFrameworkTest : public ::testing::Test {
 protected:
  // The events are cleared last, so each test starts with an empty list whatever the set-up did.
  // Attaching comes after the reset, which would otherwise forget it.
  ManagerFrameworkTest() {
    ResetKitAndTheseManagers();
    Velunor::ManagersBehaviour::AttachTo(engine.context());
    g_events.clear();
  }
  // The engine is a member and so is destroyed after this body, which means the reset still has a
  // living engine to work on.
  ~ManagerFrameworkTest() override { ResetKitAndTheseManagers(); }
  engine::Engine engine;
};

TEST_F(ManagerFrameworkTest, ModulesInitialiseBeforeTheManagerWhichRegistersAfterward) {
  SingleManager* manager = SingleManager::Initialize<ModuleA>();
  // Later lines use the manager, so a wrong or null result ends the test here.
  ASSERT_EQ(manager, SingleManager::Instance());
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.OnInitialize", "Single.OnInitialize"}));
  EXPECT_FALSE(manager->registeredDuringInitialize);
  // The module registered when the cache made it, the manager after its OnInitialize.
  EXPECT_EQ(Velunor::ManagersBehaviour::CallbackObjects(),
            (std::vector<Velunor::CallbackObject*>{manager->Module, manager}));
}

TEST_F(ManagerFrameworkTest, ManagersSharingAModuleClassShareOneInstanceInitialisedOnce) {
  SingleManager* first = SingleManager::Initialize<ModuleA>();
  MultiManager* multi = MultiManager::Initialize<ModuleB, ModuleA>();
  // ModuleA already exists from the first manager, so this start-up takes it from the cache and no
  // event follows "Multi.OnInitialize".
  SecondManager* second = SecondManager::Initialize<ModuleA>();

  EXPECT_EQ(first->Module, second->Module);
  // The list keeps the order of the template arguments, B then A, although A was made first.
  EXPECT_EQ(multi->Modules, (std::vector<ServiceModule*>{
                                Velunor::ManagerModuleCache::GetModule<ModuleB>(), first->Module}));
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "A.OnInitialize"), 1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.OnInitialize", "Single.OnInitialize",
                                                "B.OnInitialize", "Multi.OnInitialize"}));
}

TEST_F(ManagerFrameworkTest, GetModuleLooksUpTheModuleByClass) {
  SingleManager* single = SingleManager::Initialize<ModuleASub>();
  EXPECT_EQ(single->GetModule<ModuleA>(), single->Module);  // a base class view is fine
  // A manager with a single module throws when asked for a class its module is not; the one with
  // several returns nullptr instead, so its callers have to check.
  EXPECT_THROW(single->GetModule<ModuleB>(), std::logic_error);

  MultiManager* multi = MultiManager::Initialize<ModuleASub, ModuleB>();
  EXPECT_EQ(multi->GetModule<ModuleB>(), multi->Modules[1]);
  EXPECT_EQ(multi->GetModule<ModuleASub>(), multi->Modules[0]);
  EXPECT_EQ(multi->GetModule<ModuleA>(), nullptr);  // exact class only
}

TEST_F(ManagerFrameworkTest, ASecondInitializeKeepsTheFirstManager) {
  SingleManager* first = SingleManager::Initialize<ModuleA>();
  engine::LogCapture log;
  // The other module class is disregarded: the call returns the existing manager, which keeps its
  // ModuleA, and leaves a log message.
  EXPECT_EQ(SingleManager::Initialize<ModuleASub>(), first);
  EXPECT_EQ(first->Module, Velunor::ManagerModuleCache::GetModule<ModuleA>());
  EXPECT_TRUE(log.contains("already initialised"));
}

TEST_F(ManagerFrameworkTest, PauseResumeAndQuitReachEveryObjectOnceInRegistrationOrder) {
  SingleManager* single = SingleManager::Initialize<ModuleA>();
  PlainManager::Initialize();
  Velunor::ManagersBehaviour::RegisterCallbackObject(single);  // twice: still once
  g_events.clear();

  engine::LogCapture log;
  // The module registered before its manager and the plain manager came last, which gives the
  // order A, Single, Plain. Late is added by Plain's callback and is not called in this pass.
  engine.runtime().sendApplicationPause(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.OnPause", "Single.OnPause", "Plain.OnPause"}));
  EXPECT_TRUE(log.contains("pause " + single->ToString()));

  g_events.clear();
  engine.runtime().sendApplicationPause(false);  // Late joined during the pause pass
  // Single and Plain are still registered but do not override OnResume, so they leave no entry.
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.OnResume", "Late.OnResume"}));

  g_events.clear();
  // Taking the module off the list does not take off its manager: Single still hears of the quit.
  // Plain is called as well but has no OnQuit that records.
  Velunor::ManagersBehaviour::UnRegisterCallbackObject(single->Module);
  engine.runtime().sendApplicationQuit();
  EXPECT_EQ(g_events, (std::vector<std::string>{"Single.OnQuit", "Late.OnQuit"}));
}

TEST_F(ManagerFrameworkTest, TheHiddenObjectComesWithTheFirstRegistrationAndSurvivesScenes) {
  // Attaching in the fixture does not create the object; that waits until something registers.
  EXPECT_EQ(FindHiddenObject(engine), nullptr);
  engine.runtime().sendApplicationPause(true);  // reaches nobody
  EXPECT_TRUE(g_events.empty());

  // The scene exists before the first registration, so the unload below would take the hidden
  // object along if it had been put there.
  engine.scenes().createScene("Game");
  SingleManager::Initialize<ModuleA>();
  engine::GameObject* hidden = FindHiddenObject(engine);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(Velunor::ManagersBehaviour::Instance(),
            hidden->getComponent<Velunor::ManagersBehaviour>());

  engine.scenes().unloadScene("Game");
  engine.runFrame();
  // The same pointer is expected, so an object that was destroyed and made anew would not pass.
  ASSERT_EQ(FindHiddenObject(engine), hidden);
  g_events.clear();
  engine.runtime().sendApplicationPause(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.OnPause", "Single.OnPause"}));
}

TEST_F(ManagerFrameworkTest, ADestroyedHiddenObjectIsMadeAgainByTheNextRegistration) {
  SingleManager* single = SingleManager::Initialize<ModuleA>();
  engine::GameObject::Destroy(FindHiddenObject(engine));
  // Destruction may be put off to the end of the frame, so one frame runs before the object is
  // looked for.
  engine.runFrame();
  EXPECT_EQ(FindHiddenObject(engine), nullptr);
  EXPECT_EQ(Velunor::ManagersBehaviour::Instance(), nullptr);

  // The manager is already on the list, so this call adds no second entry; what it brings back is
  // the object that receives the engine's messages.
  Velunor::ManagersBehaviour::RegisterCallbackObject(single);
  ASSERT_NE(FindHiddenObject(engine), nullptr);
  g_events.clear();
  engine.runtime().sendApplicationPause(true);
  // A was not registered again and is still called, so the list outlives the object, and the order
  // is unchanged.
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.OnPause", "Single.OnPause"}));
}

TEST_F(ManagerFrameworkTest, ResetForgetsManagersModulesAndTheHiddenObject) {
  SingleManager::Initialize<ModuleA>();
  PlainManager::Initialize();
  ResetKitAndTheseManagers();
  EXPECT_EQ(SingleManager::Instance(), nullptr);
  EXPECT_EQ(PlainManager::Instance(), nullptr);
  EXPECT_TRUE(Velunor::ManagersBehaviour::CallbackObjects().empty());
  EXPECT_EQ(FindHiddenObject(engine), nullptr);
  EXPECT_FALSE(Velunor::ManagerModuleCache::IsInitialized(typeid(ModuleA)));

  g_events.clear();
  SingleManager::Initialize<ModuleA>();  // a fresh module, initialised again
  // A module left in the cache would not have been initialised again, and "A.OnInitialize" would
  // be absent.
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.OnInitialize", "Single.OnInitialize"}));
}

}  // namespace
