#pragma once
// The dependency-injection container: contracts (types, optionally with a string id) bound
// to the objects that fulfil them.
//
// What it guarantees:
// - Lookup goes by contract type and id, through a map: this container's bindings first,
//   then the parent chain. A binding with an id answers only requests with that id; one
//   without an id only requests without one. Two bindings of the same contract and id in
//   one container are an error when that contract is asked for, not a silent pick.
// - Every binding stands for one object. AsCached (the default) keeps one object per
//   binding; AsSingle shares one object per concrete type and id among all single bindings
//   of the container. Nothing is made per request, so what the container keeps is bounded
//   by its bindings.
// - Sources: an instance (borrowed, or a shared_ptr kept alive), a method (a factory
//   function returning a raw pointer, a shared_ptr or a unique_ptr), or, for a
//   default-constructible concrete type, construction followed by injection.
// - The container keeps alive everything it constructs or receives as a shared_ptr and
//   releases it in reverse order of arrival when it is destroyed. Resolve hands out plain,
//   non-owning pointers.
// - Concrete objects become contracts through casts made with the real types, so pointers
//   are right under multiple inheritance.
// - A class with a member `void Inject(engine::di::Container&)` is injected right after the
//   container constructs it. Objects bound from an existing instance are queued and
//   injected before anyone receives them, or when the owning context flushes the queue.
// - A missing binding or a dependency cycle throws ResolveError naming the contract, the id
//   and the chain of objects being built; a cycle never recurses without bound.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/TypeNames.h"
#include "engine/di/Interfaces.h"

namespace engine::di {

// A request the container cannot satisfy: missing or ambiguous binding, cycle, null source.
class ResolveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A composition that cannot be set up: unknown contract or installer name, null instance,
// a scene binding whose target is gone.
class BindingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Scope { Cached, Single };

// How a bound object becomes one contract. `cast` receives a pointer to the binding's
// concrete type (as void*) and returns a pointer to the contract (as void*), or nullptr
// when the object is not one.
struct ContractCast {
  std::type_index type;
  void* (*cast)(void* concrete);
};

class Container;

namespace detail {

template <class T>
concept HasInject = requires(T& object, Container& container) {
  object.Inject(container);
};

// The address of the whole object whatever base we hold: the key under which an object
// waits for injection, so a component queued as Injectable and bound as its contract is
// recognised as one object.
template <class T>
const void* IdentityOf(T* object) {
  if constexpr (std::is_polymorphic_v<T>) {
    return dynamic_cast<const void*>(object);
  } else {
    return object;
  }
}

template <class Concrete, class Contract>
void* UpCast(void* object) {
  return static_cast<Contract*>(static_cast<Concrete*>(object));
}

template <class Concrete, class Contract>
ContractCast CastFor() {
  static_assert(std::is_convertible_v<Concrete*, Contract*>,
                "a bound type must derive publicly from each of its contracts");
  return {typeid(Contract), &UpCast<Concrete, Contract>};
}

struct Made {
  std::shared_ptr<void> owner;  // null when the object is not the container's to keep
  void* object = nullptr;       // points to the binding's concrete type
};

struct Binding {
  std::vector<ContractCast> contracts;
  std::type_index concrete = typeid(void);
  const void* (*identity)(void* object) = nullptr;
  std::string id;
  Scope scope = Scope::Cached;
  void* instance = nullptr;              // FromInstance: the one object
  std::function<Made(Container&)> make;  // otherwise: how to get it; empty when impossible
  void* object = nullptr;                // the object once handed out
};

template <class Concrete>
Made MakeNew(Container& container) {
  auto object = std::make_shared<Concrete>();
  if constexpr (HasInject<Concrete>) object->Inject(container);
  return {object, object.get()};
}

// Gives the binding its concrete type and the default source (construct, then inject) when
// the type can be default-constructed.
template <class Concrete>
void SetConcrete(Binding& binding) {
  binding.concrete = typeid(Concrete);
  binding.identity = [](void* object) { return IdentityOf(static_cast<Concrete*>(object)); };
  if constexpr (std::is_default_constructible_v<Concrete> && !std::is_abstract_v<Concrete>)
    binding.make = &MakeNew<Concrete>;
}

template <class Concrete, class U>
requires std::is_convertible_v<U*, Concrete*> Made MadeFrom(U* object) {
  return {nullptr, static_cast<Concrete*>(object)};
}
template <class Concrete, class U>
requires std::is_convertible_v<U*, Concrete*> Made MadeFrom(std::shared_ptr<U> object) {
  Concrete* raw = object.get();
  return {std::move(object), raw};
}
template <class Concrete, class U>
requires std::is_convertible_v<U*, Concrete*> Made MadeFrom(std::unique_ptr<U> object) {
  return MadeFrom<Concrete>(std::shared_ptr<U>(std::move(object)));
}

}  // namespace detail

// The fluent part of a binding: source, scope, id.
template <class Concrete>
class ConcreteBinder {
 public:
  ConcreteBinder(Container& container, detail::Binding& binding)
      : container_(&container), binding_(&binding) {}

  // An existing object the container does not own.
  template <class U>
  requires std::is_convertible_v<U*, Concrete*> ConcreteBinder& FromInstance(U* instance);
  // An existing object the container keeps alive from now on.
  template <class U>
  requires std::is_convertible_v<U*, Concrete*> ConcreteBinder& FromInstance(
      std::shared_ptr<U> instance);
  // `method(Container&)` returns a raw pointer (not owned) or a shared_ptr / unique_ptr
  // (kept alive). It runs once per object the scope makes.
  template <class F>
  ConcreteBinder& FromMethod(F method);

  ConcreteBinder& AsSingle() {
    binding_->scope = Scope::Single;
    return *this;
  }
  ConcreteBinder& AsCached() {
    binding_->scope = Scope::Cached;
    return *this;
  }
  ConcreteBinder& WithId(std::string id);

 private:
  Container* container_;
  detail::Binding* binding_;
};

class Container {
 public:
  explicit Container(Container* parent = nullptr);
  ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  Container* parent() const { return parent_; }

  // Binds T as itself.
  template <class T>
  ConcreteBinder<T> Bind() {
    return bind<T>({detail::CastFor<T, T>()});
  }

  // Binds T itself, the listed interfaces, and IInitializable / IDisposable when T is one.
  template <class T, class... Interfaces>
  ConcreteBinder<T> BindInterfacesAndSelfTo() {
    std::vector<ContractCast> contracts = {detail::CastFor<T, T>(),
                                           detail::CastFor<T, Interfaces>()...};
    if constexpr (std::is_convertible_v<T*, IInitializable*>)
      addContractOnce(contracts, detail::CastFor<T, IInitializable>());
    if constexpr (std::is_convertible_v<T*, IDisposable*>)
      addContractOnce(contracts, detail::CastFor<T, IDisposable>());
    return bind<T>(std::move(contracts));
  }

  // A binding whose contracts are known only at run time (scene object bindings, whose
  // contract names come from content).
  template <class Concrete>
  ConcreteBinder<Concrete> BindContracts(std::vector<ContractCast> contracts) {
    if (contracts.empty()) throw BindingError("BindContracts: a binding needs a contract");
    return bind<Concrete>(std::move(contracts));
  }

  // The object bound as T (with `id`); throws ResolveError when there is none.
  template <class T>
  T* Resolve(std::string_view id = "") {
    return static_cast<T*>(resolve(typeid(T), id, false));
  }
  // Like Resolve, but nullptr when nothing is bound as T with `id`. Errors while building
  // a bound object still throw.
  template <class T>
  T* TryResolve(std::string_view id = "") {
    return static_cast<T*>(resolve(typeid(T), id, true));
  }

  // Injects `object` before anyone receives it from this container, or at the latest when
  // the queue is flushed. Queueing the same object twice injects it once.
  template <class T>
  void QueueForInject(T& object) {
    static_assert(
        detail::HasInject<T>,
        "QueueForInject(obj): the type needs a member void Inject(engine::di::Container&)");
    T* p = &object;
    queue(detail::IdentityOf(p), typeid(object), [p](Container& c) { p->Inject(c); });
  }
  void FlushInjectQueue();

  // Makes the object of every own IInitializable binding not made yet.
  void ResolveRoots();

  // Objects already made by own bindings that have contract T, in binding order, each once.
  template <class T>
  std::vector<T*> CreatedInstances() const {
    std::vector<T*> out;
    for (void* p : created(typeid(T))) out.push_back(static_cast<T*>(p));
    return out;
  }

 private:
  template <class>
  friend class ConcreteBinder;
  friend class SceneContextRunner;  // re-parents a scene's container when its parent goes

  struct Pending {
    const void* key;
    std::type_index type;
    std::function<void(Container&)> inject;
  };
  // One contract of one binding, as the lookup map finds it.
  struct Entry {
    detail::Binding* binding;
    size_t contract;  // index into binding->contracts
  };
  struct Key {
    std::type_index type;
    std::string id;
  };
  struct KeyView {
    std::type_index type;
    std::string_view id;
  };
  struct KeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      if (a.type != b.type) return a.type < b.type;
      return std::string_view(a.id) < std::string_view(b.id);
    }
  };
  class BuildScope;
  // Marks "injecting T" in the chain that errors report.
  class InjectScope {
   public:
    explicit InjectScope(std::type_index type);
    ~InjectScope();
    InjectScope(const InjectScope&) = delete;
    InjectScope& operator=(const InjectScope&) = delete;
  };

  template <class Concrete>
  ConcreteBinder<Concrete> bind(std::vector<ContractCast> contracts) {
    detail::Binding& b = addBinding(std::move(contracts));
    detail::SetConcrete<Concrete>(b);
    return ConcreteBinder<Concrete>(*this, b);
  }
  static void addContractOnce(std::vector<ContractCast>& contracts, ContractCast cast);
  detail::Binding& addBinding(std::vector<ContractCast> contracts);
  void setId(detail::Binding& binding, std::string id);
  void index(detail::Binding& binding);
  void unindex(detail::Binding& binding);
  void* resolve(std::type_index contract, std::string_view id, bool optional);
  void* asContract(detail::Binding& binding, size_t index);
  void* instanceOf(detail::Binding& binding, std::type_index contract);
  void* build(detail::Binding& binding, std::type_index contract);
  void* singleInstance(const detail::Binding& single, std::type_index contract) const;
  std::string boundElsewhereHint(std::type_index contract, std::string_view id) const;
  void keep(std::shared_ptr<void> owner);
  void queue(const void* key, std::type_index type, std::function<void(Container&)> inject);
  void injectIfPending(const void* key);
  std::vector<void*> created(std::type_index contract) const;

  Container* parent_;
  std::vector<std::unique_ptr<detail::Binding>> bindings_;  // in binding order
  std::map<Key, std::vector<Entry>, KeyLess> lookup_;
  // (concrete type, id) -> the single object: singles of one type under different ids (two
  // templates, say) are different objects.
  std::map<std::pair<std::type_index, std::string>, void*> singles_;
  std::vector<std::shared_ptr<void>> owned_;  // in order of arrival
  std::vector<Pending> pending_;
};

namespace detail {
// Objects bound from an instance get their injection queued when they can take one.
template <class U>
void QueueIfInjectable(Container& container, U* object) {
  if constexpr (HasInject<U>) {
    container.QueueForInject(*object);
  } else if constexpr (std::is_polymorphic_v<U> && !std::is_final_v<U>) {
    if (auto* injectable = dynamic_cast<Injectable*>(object)) container.QueueForInject(*injectable);
  }
}
}  // namespace detail

template <class Concrete>
template <class U>
requires std::is_convertible_v<U*, Concrete*> ConcreteBinder<Concrete>
&ConcreteBinder<Concrete>::FromInstance(U* instance) {
  if (!instance)
    throw BindingError("FromInstance: the instance given for '" + TypeNames::Of<Concrete>() +
                       "' is null");
  Concrete* object = instance;
  binding_->make = nullptr;
  binding_->instance = object;
  detail::QueueIfInjectable(*container_, instance);
  return *this;
}

template <class Concrete>
template <class U>
requires std::is_convertible_v<U*, Concrete*> ConcreteBinder<Concrete>
&ConcreteBinder<Concrete>::FromInstance(std::shared_ptr<U> instance) {
  U* raw = instance.get();
  FromInstance(raw);
  container_->keep(std::move(instance));
  return *this;
}

template <class Concrete>
template <class F>
ConcreteBinder<Concrete>& ConcreteBinder<Concrete>::FromMethod(F method) {
  // f(Container&) must return T*, std::shared_ptr<T> or std::unique_ptr<T>, T a Concrete.
  binding_->instance = nullptr;
  binding_->make = [method = std::move(method)](Container& c) mutable {
    return detail::MadeFrom<Concrete>(method(c));
  };
  return *this;
}

template <class Concrete>
ConcreteBinder<Concrete>& ConcreteBinder<Concrete>::WithId(std::string id) {
  container_->setId(*binding_, std::move(id));
  return *this;
}

}  // namespace engine::di
