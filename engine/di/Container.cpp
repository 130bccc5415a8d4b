/*
 * Resolves objects by contract type and id, building them on first demand. A request looks in this
 * container, then in its parents, and the container holding the binding finds or makes the object,
 * runs any injection still queued for it, and casts it to the contract asked for. A per-thread
 * stack of frames, shared by all containers, records what is under way; it serves both to detect
 * dependency cycles and to explain errors.
 */
#include "engine/di/Container.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/TypeNames.h"

namespace engine::di {
namespace {

// What is being built or injected right now, across all containers: resolving in a parent
// continues the chain of the child that asked.
struct Frame {
  const Container* owner;
  const detail::Binding* binding;  // null for an injection of an existing object
  std::type_index type;
};
// One stack per thread, so a build running on another thread is not mistaken for a cycle.
thread_local std::vector<Frame> t_frames;

std::string Chain() {
  std::string out;
  // Walks from the newest frame to the oldest, so the message starts at the innermost request.
  for (auto it = t_frames.rbegin(); it != t_frames.rend(); ++it)
    out += fmt::format(" while {} '{}'", it->binding ? "building" : "injecting",
                       TypeNames::Of(it->type));
  return out;
}

std::string IdText(std::string_view id) {
  return id.empty() ? std::string("without an id") : fmt::format("with id '{}'", id);
}

bool HasContract(const std::vector<ContractCast>& contracts, std::type_index contract) {
  for (const ContractCast& c : contracts)
    if (c.type == contract) return true;
  return false;
}

}  // namespace

// Holds a frame for as long as a factory runs. The destructor pops it even when the factory
// throws, so the stack stays matched for later requests.
class Container::BuildScope {
 public:
  BuildScope(const Container& owner, const detail::Binding& binding) {
    t_frames.push_back({&owner, &binding, binding.concrete});
  }
  ~BuildScope() { t_frames.pop_back(); }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;
};

Container::InjectScope::InjectScope(std::type_index type) {
  // With a null binding this frame never matches in the cycle check; it only adds "while
  // injecting" to error messages.
  t_frames.push_back({nullptr, nullptr, type});
}
Container::InjectScope::~InjectScope() { t_frames.pop_back(); }

Container::Container(Container* parent) : parent_(parent) {}

Container::~Container() {
  // Later arrivals may depend on earlier ones, never the reverse.
  while (!owned_.empty()) owned_.pop_back();
  pending_.clear();
  lookup_.clear();
  bindings_.clear();
}

void Container::addContractOnce(std::vector<ContractCast>& contracts, ContractCast cast) {
  if (!HasContract(contracts, cast.type)) contracts.push_back(cast);
}

detail::Binding& Container::addBinding(std::vector<ContractCast> contracts) {
  bindings_.push_back(std::make_unique<detail::Binding>());
  detail::Binding& b = *bindings_.back();
  b.contracts = std::move(contracts);
  index(b);
  return b;
}

void Container::index(detail::Binding& binding) {
  // Each entry remembers the contract's position in the binding, so that resolving picks the cast
  // belonging to that contract.
  for (size_t i = 0; i < binding.contracts.size(); ++i)
    lookup_[Key{binding.contracts[i].type, binding.id}].push_back({&binding, i});
}

void Container::unindex(detail::Binding& binding) {
  for (const ContractCast& c : binding.contracts) {
    auto it = lookup_.find(KeyView{c.type, binding.id});
    if (it == lookup_.end()) continue;
    std::vector<Entry>& entries = it->second;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.binding == &binding; }),
                  entries.end());
    // Empty lists are removed, so a key that is found has at least one entry; resolve() relies on
    // this when it takes the front one.
    if (entries.empty()) lookup_.erase(it);
  }
}

void Container::setId(detail::Binding& binding, std::string id) {
  // The id is part of the lookup key, so the old entries must go while the old id is still in
  // place; afterwards they could no longer be found.
  unindex(binding);
  binding.id = std::move(id);
  index(binding);
}

void Container::keep(std::shared_ptr<void> owner) {
  if (owner && (owned_.empty() || owned_.back() != owner)) owned_.push_back(std::move(owner));
}

// The nearest container with a matching key wins, so a child's binding hides its parent's.
// `optional` only excuses a missing binding: a duplicate within one container throws either way.
void* Container::resolve(std::type_index contract, std::string_view id, bool optional) {
  for (Container* c = this; c; c = c->parent_) {
    auto it = c->lookup_.find(KeyView{contract, id});
    if (it == c->lookup_.end()) continue;
    const std::vector<Entry>& entries = it->second;
    if (entries.size() > 1)
      throw ResolveError(fmt::format("'{}' {} is bound {} times in one container{}",
                                     TypeNames::Of(contract), IdText(id), entries.size(),
                                     Chain()));
    const Entry found = entries.front();
    // Continues in the container that holds the binding, so its factory resolves dependencies from
    // there upwards and does not see bindings of the child that asked.
    return c->asContract(*found.binding, found.contract);
  }
  if (optional) return nullptr;
  throw ResolveError(fmt::format("no binding for '{}' {}{}{}", TypeNames::Of(contract), IdText(id),
                                 boundElsewhereHint(contract, id), Chain()));
}

std::string Container::boundElsewhereHint(std::type_index contract, std::string_view id) const {
  for (const Container* c = this; c; c = c->parent_)
    for (const auto& b : c->bindings_)
      if (b->id != id && HasContract(b->contracts, contract))
        return fmt::format(" (there is one {})", IdText(b->id));
  return {};
}

void* Container::asContract(detail::Binding& binding, size_t index) {
  const ContractCast cast = binding.contracts[index];
  void* out = cast.cast(instanceOf(binding, cast.type));
  if (!out)
    throw ResolveError(fmt::format("the object bound as '{}' {} is not a '{}'{}",
                                   TypeNames::Of(cast.type), IdText(binding.id),
                                   TypeNames::Of(cast.type), Chain()));
  return out;
}

void* Container::instanceOf(detail::Binding& binding, std::type_index contract) {
  void* object = binding.object;
  // Single bindings with the same concrete type and id share one object, even when they were bound
  // under different contracts.
  if (!object && binding.scope == Scope::Single) {
    if (auto it = singles_.find({binding.concrete, binding.id}); it != singles_.end())
      object = it->second;
  }
  if (!object) object = build(binding, contract);
  // Stored whatever the scope, so later requests skip the build. If building throws, this is not
  // reached and the next request tries again.
  binding.object = object;
  // An object may be requested before the queue is flushed; injecting it here hands it to the
  // caller with its own dependencies filled in.
  if (!pending_.empty()) injectIfPending(binding.identity(object));
  return object;
}

void* Container::build(detail::Binding& binding, std::type_index contract) {
  // Only spelled out for errors.
  auto what = [&] {
    return binding.concrete == contract
               ? fmt::format("'{}' {}", TypeNames::Of(contract), IdText(binding.id))
               : fmt::format("'{}' {} (made as '{}')", TypeNames::Of(contract), IdText(binding.id),
                             TypeNames::Of(binding.concrete));
  };
  for (const Frame& f : t_frames) {
    // Another single binding of the same type and id counts as the same build, because both would
    // yield one shared object. Comparing binding addresses alone would miss a cycle running
    // through two such bindings.
    const bool sameSingle = binding.scope == Scope::Single && f.owner == this && f.binding &&
                            f.binding->scope == Scope::Single &&
                            f.binding->concrete == binding.concrete && f.binding->id == binding.id;
    if (f.binding == &binding || sameSingle)
      throw ResolveError(
          fmt::format("dependency cycle: {} is being built already{}", what(), Chain()));
  }
  void* object = nullptr;
  // Asked before this binding's own source, so an instance given to a sibling single binding takes
  // precedence over this one's factory.
  if (binding.scope == Scope::Single) object = singleInstance(binding, contract);
  if (!object) object = binding.instance;
  if (!object) {
    if (!binding.make)
      throw ResolveError(fmt::format(
          "{} has no source: it cannot be default-constructed, so the binding needs "
          "FromInstance() or FromMethod(){}",
          what(), Chain()));
    detail::Made made;
    {
      // The scope closes before the null check below, so that error names this object once,
      // through what(), and the chain lists only the outer requests.
      BuildScope scope(*this, binding);
      made = binding.make(*this);
    }
    if (!made.object)
      throw ResolveError(fmt::format("the factory of {} returned null{}", what(), Chain()));
    // Dependencies resolved inside the factory have been kept by now, so they sit earlier in the
    // list and are destroyed after this object.
    keep(std::move(made.owner));
    object = made.object;
  }
  if (binding.scope == Scope::Single) singles_[{binding.concrete, binding.id}] = object;
  return object;
}

void* Container::singleInstance(const detail::Binding& single, std::type_index contract) const {
  // A single binding from an instance decides the object for every single binding of the
  // same concrete type and id, whichever of them is asked first.
  void* found = nullptr;
  for (const auto& b : bindings_) {
    if (b->scope != Scope::Single || b->concrete != single.concrete || b->id != single.id ||
        !b->instance)
      continue;
    // Naming the same instance twice is fine; two different ones throw, since the choice would
    // otherwise depend on binding order. Null means that no binding supplies an instance.
    if (found && found != b->instance)
      throw ResolveError(fmt::format(
          "single bindings of '{}' {} name two different instances (resolving '{}'){}",
          TypeNames::Of(single.concrete), IdText(single.id), TypeNames::Of(contract), Chain()));
    found = b->instance;
  }
  return found;
}

void Container::queue(const void* key, std::type_index type,
                      std::function<void(Container&)> inject) {
  // The first request for an object stands; later ones with the same key are dropped.
  for (const Pending& p : pending_)
    if (p.key == key) return;
  pending_.push_back({key, type, std::move(inject)});
}

void Container::injectIfPending(const void* key) {
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [key](const Pending& p) { return p.key == key; });
  if (it == pending_.end()) return;
  // Out of the queue first: an object that resolves itself while injected is not injected
  // again.
  Pending p = std::move(*it);
  pending_.erase(it);
  InjectScope scope(p.type);
  p.inject(*this);
}

void Container::FlushInjectQueue() {
  // Takes the front afresh each round, because an injection may queue more objects or, by
  // resolving a queued one, remove it from the list.
  while (!pending_.empty()) {
    Pending p = std::move(pending_.front());
    pending_.erase(pending_.begin());
    InjectScope scope(p.type);
    p.inject(*this);
  }
}

void Container::ResolveRoots() {
  // Index loop: building an object may add bindings.
  for (size_t i = 0; i < bindings_.size(); ++i) {
    // This reference survives bindings added during the build, as the vector holds pointers to
    // separately allocated bindings.
    detail::Binding& b = *bindings_[i];
    if (!b.object && HasContract(b.contracts, typeid(IInitializable)))
      instanceOf(b, b.contracts.front().type);
  }
}

// Reports only what this container's bindings already hold and builds nothing. Results follow
// binding order, and an object shared by two bindings appears once, because equal cast pointers
// are skipped.
std::vector<void*> Container::created(std::type_index contract) const {
  std::vector<void*> out;
  for (const auto& b : bindings_) {
    if (!b->object) continue;
    for (const ContractCast& c : b->contracts) {
      if (c.type != contract) continue;
      if (void* p = c.cast(b->object); p && std::find(out.begin(), out.end(), p) == out.end())
        out.push_back(p);
    }
  }
  return out;
}

}  // namespace engine::di
