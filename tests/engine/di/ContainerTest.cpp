/*
 * Pins down the rules of the dependency container: how a binding is looked up, how many objects it
 * yields, who owns them and when they are injected. The tests bind first and then call Resolve,
 * which throws ResolveError on failure, or TryResolve, which gives null when nothing matches. The
 * small structs serve as contracts and dependencies, and those with an Inject method pull what
 * they need from the container handed to them. Where containers form a chain, the parent is
 * declared before the child, so it is destroyed after it.
 */
#include "engine/di/Container.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine::di {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

struct IA {
  virtual ~IA() = default;
  virtual int a() const = 0;
};
struct IB {
  virtual ~IB() = default;
  virtual int b() const = 0;
};
// IB sits at a non-zero offset, so a reinterpreting cast would give a wrong pointer.
struct Both : IA, IB {
  int a() const override { return 1; }
  int b() const override { return 2; }
};

// Runs f and hands back the message of the E it throws. An exception of another type is not caught
// here and reaches the test framework. If nothing is thrown, a failure is recorded and the empty
// result makes the caller's substring match fail too.
template <class E, class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  ADD_FAILURE() << "expected an exception";
  return {};
}

TEST(Container, CastsToEachContractCorrectlyUnderMultipleInheritance) {
  Container c;
  c.BindInterfacesAndSelfTo<Both, IA, IB>().AsSingle();
  IA* a = c.Resolve<IA>();
  IB* b = c.Resolve<IB>();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->a(), 1);
  EXPECT_EQ(b->b(), 2);
  // dynamic_cast leads from either base back to the complete object, so equal results prove that
  // both contracts came from one instance.
  EXPECT_EQ(dynamic_cast<Both*>(a), dynamic_cast<Both*>(b));
  // The two base parts of one object cannot share an address. Equal raw pointers would mean that
  // the IB pointer was passed on without its offset.
  EXPECT_NE(static_cast<void*>(a), static_cast<void*>(b));
}

TEST(Container, ScopesDecideHowManyObjectsExist) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so a case cannot carry
    // state of its own.
    void (*bind)(Container&);
    bool sameAcrossBindings;  // IA and IB resolve to one object
  };
  const Case cases[] = {
      {"single",
       [](Container& c) {
         // Two separate bindings, but AsSingle shares one object per concrete type, so IA and IB
         // meet in the same Both.
         c.BindInterfacesAndSelfTo<Both, IA>().AsSingle();
         c.BindInterfacesAndSelfTo<Both, IB>().AsSingle();
       },
       true},
      {"cached",
       [](Container& c) {
         // AsCached keeps one object per binding, so the same concrete type is built twice here.
         c.BindInterfacesAndSelfTo<Both, IA>().AsCached();
         c.BindInterfacesAndSelfTo<Both, IB>().AsCached();
       },
       false},
      {"no scope is cached",
       [](Container& c) {
         // Without a scope call the binding must behave like AsCached above.
         c.BindInterfacesAndSelfTo<Both, IA>();
         c.BindInterfacesAndSelfTo<Both, IB>();
       },
       false},
      {"one binding, two contracts",
       [](Container& c) { c.BindInterfacesAndSelfTo<Both, IA, IB>(); }, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Container c;
    k.bind(c);
    // Pointers obtained through different bases are brought back to Both, which makes the
    // comparison below one of object identity.
    Both* a1 = dynamic_cast<Both*>(c.Resolve<IA>());
    Both* a2 = dynamic_cast<Both*>(c.Resolve<IA>());
    Both* b = dynamic_cast<Both*>(c.Resolve<IB>());
    EXPECT_EQ(a1 == b, k.sameAcrossBindings);
    EXPECT_EQ(a1, a2) << "every binding stands for one object";
  }
}

struct Repo {
  int serial = 0;
};

TEST(Container, FactoryRunsOncePerBindingAndItsObjectLivesWithTheContainer) {
  int calls = 0;
  // Observes the object without owning it, so it expires as soon as the last shared owner lets go.
  std::weak_ptr<Repo> made;
  {
    Container c;
    c.Bind<Repo>().FromMethod([&](Container&) {
      auto repo = std::make_shared<Repo>();
      // The serial copies the call count, so an object from a second factory run would carry 2
      // instead of 1.
      repo->serial = ++calls;
      // Once the factory has returned, its local pointer is gone and the container's share is what
      // keeps the object alive.
      made = repo;
      return repo;
    });
    Repo* first = c.Resolve<Repo>();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(c.Resolve<Repo>(), first);
    EXPECT_EQ(calls, 1) << "nothing is made per request";
    EXPECT_FALSE(made.expired()) << "the container keeps what it was given";
    EXPECT_EQ(first->serial, 1);
  }
  EXPECT_TRUE(made.expired()) << "and releases it with itself";
}

TEST(Container, ReBindingAnIdMovesTheLookup) {
  Repo first, second;
  Container c;
  auto binder = c.Bind<Repo>().FromInstance(&first).WithId("old");
  c.Bind<Repo>().FromInstance(&second).WithId("other");
  // The binder stays usable after its statement. A later WithId has to remove the entry under
  // "old" as well as add "new", and must leave the neighbour under "other" alone.
  binder.WithId("new");
  EXPECT_EQ(c.TryResolve<Repo>("old"), nullptr);
  EXPECT_EQ(c.Resolve<Repo>("new"), &first);
  EXPECT_EQ(c.Resolve<Repo>("other"), &second);
}

TEST(Container, IdsSeparateBindings) {
  Repo templ;
  Container c;
  c.Bind<Repo>().FromInstance(&templ).WithId("PeopleTemplate");
  c.Bind<Both>().AsCached().WithId("X");

  EXPECT_EQ(c.TryResolve<Repo>(), nullptr) << "no id does not find an id'd binding";
  EXPECT_EQ(c.TryResolve<Repo>("Other"), nullptr);
  EXPECT_EQ(c.Resolve<Repo>("PeopleTemplate"), &templ);
  EXPECT_EQ(c.Resolve<Repo>("PeopleTemplate"), &templ);
  EXPECT_EQ(c.Resolve<Both>("X"), c.Resolve<Both>("X"));
  // A lookup without an id fails although a Repo exists under one, so the message has to point to
  // that id. Matching only the tail "Repo'" leaves open how the type name is qualified.
  EXPECT_THAT(ErrorOf<ResolveError>([&] { c.Resolve<Repo>(); }),
              AllOf(HasSubstr("Repo'"), HasSubstr("without an id"),
                    HasSubstr("there is one with id 'PeopleTemplate'")));
}

// Resolves IA from whichever container builds it, which reveals whether that was the parent or the
// child.
struct NeedsA {
  IA* a = nullptr;
  void Inject(Container& c) { a = c.Resolve<IA>(); }
};

TEST(Container, LooksUpOwnBindingsFirstThenTheParentChain) {
  Container root;
  root.BindInterfacesAndSelfTo<Both, IA>().AsSingle();
  root.Bind<Repo>().AsCached();
  Container middle(&root);
  Container leaf(&middle);
  leaf.Bind<Repo>().AsCached();

  // Neither leaf nor middle binds IA, so the lookup climbs two levels and must return root's
  // object, not a new one.
  EXPECT_EQ(leaf.Resolve<IA>(), root.Resolve<IA>());
  EXPECT_NE(leaf.Resolve<Repo>(), root.Resolve<Repo>()) << "own binding shadows the parent's";
  EXPECT_EQ(middle.Resolve<Repo>(), root.Resolve<Repo>());

  // A parent's binding builds in the parent: it cannot see the child's bindings.
  Container parent;
  parent.Bind<NeedsA>();
  Container child(&parent);
  child.BindInterfacesAndSelfTo<Both, IA>();
  // The child finds the NeedsA binding in its parent, but Inject then receives the parent, where
  // IA is not bound.
  EXPECT_THROW(child.Resolve<NeedsA>(), ResolveError);
}

TEST(Container, TwoBindingsOfOneContractAndIdAreAnError) {
  Container parent;
  parent.BindInterfacesAndSelfTo<Both, IA>();
  Container child(&parent);
  child.BindInterfacesAndSelfTo<Both, IA>();
  child.BindInterfacesAndSelfTo<Both, IA>();
  // Two equal matches in the child are an error. The lookup neither picks one of them nor falls
  // back to the parent's single binding.
  EXPECT_THAT(ErrorOf<ResolveError>([&] { child.Resolve<IA>(); }), HasSubstr("bound 2 times"));
  EXPECT_NE(parent.Resolve<IA>(), nullptr) << "the parent's own binding is unaffected";
}

struct IGameCamera {
  virtual ~IGameCamera() = default;
};
// Asks for the camera under the id "Main", which no test here binds, so building a Presenter ends
// in an error that must quote the id.
struct Presenter {
  IGameCamera* camera = nullptr;
  void Inject(Container& c) { camera = c.Resolve<IGameCamera>("Main"); }
};
// Top of a three-step chain: the system needs a Presenter, which needs a camera. The error text
// gains one "while building" part per step.
struct GameSystemStub {
  Presenter* presenter = nullptr;
  void Inject(Container& c) { presenter = c.Resolve<Presenter>(); }
};

TEST(Container, MissingBindingNamesContractIdAndChain) {
  Container parent;
  parent.Bind<GameSystemStub>().AsCached();
  Container c(&parent);
  c.Bind<Presenter>().AsCached();
  // The presenter is bound only in the child; the parent's system cannot see it.
  EXPECT_THAT(ErrorOf<ResolveError>([&] { c.Resolve<GameSystemStub>(); }),
              AllOf(HasSubstr("no binding for '"), HasSubstr("Presenter'"),
                    HasSubstr("while building '"), HasSubstr("GameSystemStub'")));

  // With the presenter in the parent, the chain gets one step further and fails at the camera.
  // Reaching that point also shows that the first failure did not leave the cached system binding
  // stuck half built.
  parent.Bind<Presenter>().AsCached();
  EXPECT_THAT(
      ErrorOf<ResolveError>([&] { parent.Resolve<GameSystemStub>(); }),
      AllOf(HasSubstr("IGameCamera'"), HasSubstr("with id 'Main'"), HasSubstr("while building '"),
            HasSubstr("Presenter' while building '"), HasSubstr("GameSystemStub'")));
}

struct CycleB;
struct CycleA {
  CycleB* b = nullptr;
  void Inject(Container& c);
};
struct CycleB {
  CycleA* a = nullptr;
  void Inject(Container& c) { a = c.Resolve<CycleA>(); }
};
// Defined after CycleB so that Resolve works on the complete type.
void CycleA::Inject(Container& c) { b = c.Resolve<CycleB>(); }

TEST(Container, ReportsDependencyCyclesInEveryScope) {
  for (Scope scope : {Scope::Cached, Scope::Single}) {
    SCOPED_TRACE(static_cast<int>(scope));
    Container c;
    auto a = c.Bind<CycleA>();
    auto b = c.Bind<CycleB>();
    // A binding without a scope call is already cached, so only the Single round sets one.
    if (scope == Scope::Single) {
      a.AsSingle();
      b.AsSingle();
    }
    // Building CycleA asks for CycleB, whose Inject asks for CycleA while that is still being
    // built. This has to end in an error, not in endless recursion.
    EXPECT_THAT(ErrorOf<ResolveError>([&] { c.Resolve<CycleA>(); }),
                AllOf(HasSubstr("dependency cycle"), HasSubstr("CycleA'"),
                      HasSubstr("while building '"), HasSubstr("CycleB'")));
  }
}

TEST(Container, ReportsBindingsThatCannotMakeAnObject) {
  Container c;
  // The bind itself is accepted, and the missing source shows up only when somebody resolves the
  // contract.
  c.Bind<IA>();  // abstract, no source
  c.Bind<Repo>().FromMethod([](Container&) -> Repo* { return nullptr; });
  EXPECT_THAT(ErrorOf<ResolveError>([&] { c.Resolve<IA>(); }), HasSubstr("has no source"));
  EXPECT_THAT(ErrorOf<ResolveError>([&] { c.Resolve<Repo>(); }), HasSubstr("returned null"));
  // A null instance is refused while binding, with BindingError. A factory's null can only be
  // noticed when the factory runs, hence ResolveError above.
  EXPECT_THROW(c.Bind<Repo>().FromInstance(static_cast<Repo*>(nullptr)), BindingError);
}

TEST(Container, SingleBindingsShareTheirInstanceWhicheverIsAskedFirst) {
  Both existing;
  Container c;
  c.BindInterfacesAndSelfTo<Both, IA>().AsSingle();  // would construct
  c.Bind<Both>().FromInstance(&existing).AsSingle();
  // The IA binding is asked first and has no instance of its own, yet it must take the one held by
  // the other single binding instead of constructing a second Both.
  EXPECT_EQ(c.Resolve<IA>(), static_cast<IA*>(&existing));

  Both other;
  Container fresh;
  fresh.Bind<Both>().FromInstance(&existing).AsSingle();
  fresh.BindInterfacesAndSelfTo<Both, IB>().FromInstance(&other).AsSingle();
  // Both singles stand for the same type and id but bring different objects. The clash is reported
  // on Resolve, not while binding.
  EXPECT_THAT(ErrorOf<ResolveError>([&] { fresh.Resolve<IB>(); }),
              HasSubstr("two different instances"));

  // Singles of one type under different ids are separate objects (two templates).
  Container templates;
  templates.Bind<Both>().FromInstance(&existing).AsSingle().WithId("People");
  templates.Bind<Both>().FromInstance(&other).AsSingle().WithId("Effect");
  // No instance is given for this id, so the container builds one. It must not borrow those bound
  // under "People" or "Effect".
  templates.Bind<Both>().AsSingle().WithId("Made");
  EXPECT_EQ(templates.Resolve<Both>("People"), &existing);
  EXPECT_EQ(templates.Resolve<Both>("Effect"), &other);
  Both* made = templates.Resolve<Both>("Made");
  EXPECT_NE(made, &existing);
  EXPECT_NE(made, &other);
  EXPECT_EQ(templates.Resolve<Both>("Made"), made);
}

struct Counted {
  int injected = 0;
  IA* a = nullptr;
  void Inject(Container& c) {
    ++injected;
    a = c.Resolve<IA>();
  }
};
struct UsesCounted {
  Counted* counted = nullptr;
  // Starts at -1 so that an Inject that never ran cannot be mistaken for a count of 0.
  int seenInjections = -1;
  void Inject(Container& c) {
    counted = c.Resolve<Counted>();
    // Copies the count at the moment of receipt. Reading it after Resolve would not show whether
    // the injection came too late.
    seenInjections = counted->injected;
  }
};

TEST(Container, InstancesAreInjectedOnceAndBeforeAnyoneReceivesThem) {
  Counted existing;
  Container c;
  c.BindInterfacesAndSelfTo<Both, IA>().AsSingle();
  c.Bind<Counted>().FromInstance(&existing);
  c.Bind<UsesCounted>();
  EXPECT_EQ(existing.injected, 0) << "binding only queues the injection";
  UsesCounted* user = c.Resolve<UsesCounted>();
  EXPECT_EQ(user->seenInjections, 1);
  // Resolve has already injected the instance, so its queue entry must not inject it again: the
  // count stays at 1.
  c.FlushInjectQueue();
  c.Resolve<Counted>();
  EXPECT_EQ(existing.injected, 1);
  EXPECT_EQ(existing.a, c.Resolve<IA>());

  Counted queued;
  c.QueueForInject(queued);
  c.QueueForInject(queued);
  c.FlushInjectQueue();
  c.FlushInjectQueue();
  EXPECT_EQ(queued.injected, 1) << "queued twice, injected once";
}

TEST(Container, BindInterfacesAndSelfToAddsLifecycleInterfaces) {
  struct Service : IA, IInitializable, IDisposable {
    int a() const override { return 7; }
    void Initialize() override {}
    void Dispose() override {}
  };
  Container c;
  // Only IA is listed. Service itself and the two lifecycle interfaces must be added because the
  // type derives from them.
  c.BindInterfacesAndSelfTo<Service, IA>().AsCached();
  Service* s = c.Resolve<Service>();
  EXPECT_EQ(c.Resolve<IA>(), static_cast<IA*>(s));
  EXPECT_EQ(c.Resolve<IInitializable>(), static_cast<IInitializable*>(s));
  EXPECT_EQ(c.Resolve<IDisposable>(), static_cast<IDisposable*>(s));
  // One entry is expected, although the same object can be reached under four contracts.
  EXPECT_EQ(c.CreatedInstances<IDisposable>(), std::vector<IDisposable*>{s});
}

TEST(Container, ReleasesOwnedObjectsInReverseOrderOfArrival) {
  // A local struct cannot use the function's automatic variables, so its destructor reaches the
  // vector through this static pointer, which must be set whenever a Tracked dies.
  static std::vector<int>* log = nullptr;
  struct Tracked {
    int n = 0;
    ~Tracked() { log->push_back(n); }
  };
  std::vector<int> order;
  log = &order;
  {
    Container c;
    c.Bind<Tracked>().WithId("given").FromInstance(std::make_shared<Tracked>());
    // The given object arrives when it is bound, the other two when they are first resolved.
    // "third" is asked before "second", so n follows arrival and not binding order, and the
    // release must log 3, 2, 1.
    c.Resolve<Tracked>("given")->n = 1;
    for (const char* id : {"second", "third"}) {
      c.Bind<Tracked>().WithId(id).FromMethod([](Container&) { return std::make_shared<Tracked>(); });
    }
    c.Resolve<Tracked>("third")->n = 2;
    c.Resolve<Tracked>("second")->n = 3;
  }
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
  // The static outlives the local vector, so it must not keep pointing at it.
  log = nullptr;
}

}  // namespace
}  // namespace engine::di
