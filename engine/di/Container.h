#pragma once
// The dependency-injection container: contracts (types, optionally with a string id) bound
// to the objects that fulfil them.
//
// What it guarantees:
// - Lookup goes by contract type and id: this container's bindings first, then the parent
//   chain. A binding with an id answers only requests with that id; one without an id only
//   requests without one. Two bindings of the same contract and id in one container are an
//   error, not a silent pick.
// - Scopes: AsSingle shares one object per concrete type and id among all single bindings
//   of the container; AsCached keeps one object per binding; AsTransient (the default) runs the
//   source on every request.
// - The container keeps alive everything it constructs or receives as a shared_ptr, every
//   object a per-request factory returns included, and releases them in reverse order of
//   arrival when it is destroyed. Resolve hands out plain, non-owning pointers.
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
#include <unordered_map>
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

enum class Scope { Transient, Cached, Single };

// How a bound object becomes one contract. `cast` receives a pointer to the binding's
// concrete type (as void*) and returns a pointer to the contract (as void*), or nullptr
// when the object is not one. A null `cast` means the concrete type does not derive from
// the contract.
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
  if constexpr (std::is_convertible_v<Concrete*, Contract*>) {
    return {typeid(Contract), &UpCast<Concrete, Contract>};
  } else {
    return {typeid(Contract), nullptr};
  }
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
  Scope scope = Scope::Transient;
  bool nonLazy = false;
  void* instance = nullptr;              // FromInstance: the one object
  std::function<Made(Container&)> make;  // otherwise: how to get one; empty when impossible
  void* cached = nullptr;                // AsCached: the object once made
  std::vector<void*> produced;           // every object handed out, in order of arrival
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
  binding.instance = nullptr;
  binding.make = nullptr;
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

// The fluent part of a binding once its concrete type is known: source, scope, id.
template <class Concrete>
class ConcreteBinder {
 public:
  ConcreteBinder(Container& container, detail::Binding& binding)
      : container_(&container), binding_(&binding) {}

  // Construct with the default constructor, then inject.
  ConcreteBinder& FromNew();
  // An existing object the container does not own.
  template <class U>
  requires std::is_convertible_v<U*, Concrete*> ConcreteBinder& FromInstance(U* instance);
  // An existing object the container keeps alive from now on.
  template <class U>
  requires std::is_convertible_v<U*, Concrete*> ConcreteBinder& FromInstance(
      std::shared_ptr<U> instance);
  // `method(Container&)` returns a raw pointer (not owned) or a shared_ptr / unique_ptr
  // (kept alive). It runs whenever the scope needs a new object.
  template <class F>
  ConcreteBinder& FromMethod(F method);

  ConcreteBinder& AsSingle() { return scope(Scope::Single); }
  ConcreteBinder& AsCached() { return scope(Scope::Cached); }
  ConcreteBinder& AsTransient() { return scope(Scope::Transient); }
  ConcreteBinder& WithId(std::string id) {
    binding_->id = std::move(id);
    return *this;
  }
  // Made when the context runs, even when nobody asks for it.
  ConcreteBinder& NonLazy() {
    binding_->nonLazy = true;
    return *this;
  }

 protected:
  ConcreteBinder& scope(Scope s) {
    binding_->scope = s;
    return *this;
  }

  Container* container_;
  detail::Binding* binding_;
};

// The first step of Bind<Contracts...>(): the concrete type defaults to the first contract.
template <class Contract, class... More>
class ContractBinder : public ConcreteBinder<Contract> {
 public:
  using ConcreteBinder<Contract>::ConcreteBinder;

  template <class Concrete>
  ConcreteBinder<Concrete> To() {
    static_assert((std::is_convertible_v<Concrete*, Contract*> && ... &&
                   std::is_convertible_v<Concrete*, More*>),
                  "To<T>(): T must derive publicly from every contract of the binding");
    this->binding_->contracts = {detail::CastFor<Concrete, Contract>(),
                                 detail::CastFor<Concrete, More>()...};
    detail::SetConcrete<Concrete>(*this->binding_);
    return ConcreteBinder<Concrete>(*this->container_, *this->binding_);
  }
};

class Container {
 public:
  explicit Container(Container* parent = nullptr);
  ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  Container* parent() const { return parent_; }

  template <class Contract, class... More>
  ContractBinder<Contract, More...> Bind() {
    detail::Binding& b = addBinding();
    b.contracts = {detail::CastFor<Contract, Contract>(), detail::CastFor<Contract, More>()...};
    detail::SetConcrete<Contract>(b);
    return ContractBinder<Contract, More...>(*this, b);
  }

  // Binds T itself, the listed interfaces, and IInitializable / IDisposable when T is one.
  template <class T, class... Interfaces>
  ConcreteBinder<T> BindInterfacesAndSelfTo() {
    static_assert((std::is_convertible_v<T*, Interfaces*> && ...),
                  "BindInterfacesAndSelfTo<T, I...>(): T must derive publicly from each I");
    detail::Binding& b = addBinding();
    b.contracts = {detail::CastFor<T, T>(), detail::CastFor<T, Interfaces>()...};
    if constexpr (std::is_convertible_v<T*, IInitializable*>)
      addContractOnce(b, detail::CastFor<T, IInitializable>());
    if constexpr (std::is_convertible_v<T*, IDisposable*>)
      addContractOnce(b, detail::CastFor<T, IDisposable>());
    detail::SetConcrete<T>(b);
    return ConcreteBinder<T>(*this, b);
  }

  // A binding whose contracts are known only at run time (scene object bindings, whose
  // contract names come from content).
  template <class Concrete>
  ConcreteBinder<Concrete> BindContracts(std::vector<ContractCast> contracts) {
    if (contracts.empty()) throw BindingError("BindContracts: a binding needs a contract");
    detail::Binding& b = addBinding();
    b.contracts = std::move(contracts);
    detail::SetConcrete<Concrete>(b);
    return ConcreteBinder<Concrete>(*this, b);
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
  // Every object bound as T with `id`, own bindings first, then the parent chain.
  template <class T>
  std::vector<T*> ResolveAll(std::string_view id = "") {
    std::vector<void*> raw;
    resolveAll(typeid(T), id, raw);
    std::vector<T*> out;
    out.reserve(raw.size());
    for (void* p : raw) out.push_back(static_cast<T*>(p));
    return out;
  }

  // Injects an existing object now (and drops it from the queue if it was waiting).
  template <class T>
  void Inject(T& object) {
    static_assert(detail::HasInject<T>,
                  "Inject(obj): the type needs a member void Inject(engine::di::Container&)");
    forgetPending(detail::IdentityOf(&object));
    InjectScope scope(typeid(object));
    object.Inject(*this);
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

  // Makes the object of every own NonLazy or IInitializable binding not made yet.
  void ResolveRoots();

  // Objects already made by own bindings that have contract T, in binding order, each once.
  template <class T>
  std::vector<T*> CreatedInstances() const {
    std::vector<T*> out;
    for (void* p : created(typeid(T))) out.push_back(static_cast<T*>(p));
    return out;
  }

  size_t bindingCount() const { return bindings_.size(); }

 private:
  template <class>
  friend class ConcreteBinder;
  friend class SceneContextRunner;  // re-parents a scene's container when its parent goes

  struct Pending {
    const void* key;
    std::type_index type;
    std::function<void(Container&)> inject;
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

  static void addContractOnce(detail::Binding& binding, ContractCast cast);
  detail::Binding& addBinding();
  void* resolve(std::type_index contract, std::string_view id, bool optional);
  void resolveAll(std::type_index contract, std::string_view id, std::vector<void*>& out);
  void* asContract(detail::Binding& binding, size_t index);
  void* instanceOf(detail::Binding& binding, std::type_index contract);
  void* build(detail::Binding& binding, std::type_index contract);
  void* singleInstance(const detail::Binding& single, std::type_index contract) const;
  std::string boundElsewhereHint(std::type_index contract, std::string_view id) const;
  void keep(std::shared_ptr<void> owner);
  void queue(const void* key, std::type_index type, std::function<void(Container&)> inject);
  void forgetPending(const void* key);
  void injectIfPending(const void* key);
  std::vector<void*> created(std::type_index contract) const;

  Container* parent_;
  std::vector<std::unique_ptr<detail::Binding>> bindings_;
  // (concrete type, id) -> the single object: singles of one type under different ids (two
  // templates, say) are different objects.
  std::map<std::pair<std::type_index, std::string>, void*> singles_;
  std::vector<std::shared_ptr<void>> owned_;            // in order of arrival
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
ConcreteBinder<Concrete>& ConcreteBinder<Concrete>::FromNew() {
  static_assert(std::is_default_constructible_v<Concrete> && !std::is_abstract_v<Concrete>,
                "FromNew(): the concrete type must be default-constructible");
  binding_->instance = nullptr;
  binding_->make = &detail::MakeNew<Concrete>;
  return *this;
}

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

}  // namespace engine::di
