/*
 * Turns what a scene component was given into container bindings. The setters store handles plus a
 * flag saying that something was set; Install() then resolves the handles and makes up to three
 * bindings under one id, throwing a BindingError that starts with the scene and object from
 * where().
 */
#include "engine/di/ObjectBinding.h"

#include <memory>

#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/di/ContractRegistry.h"

namespace engine::di {

void ObjectBinding::setTarget(Component* target) {
  target_ = target;
  // Lets Install() tell a target that was never set from one that has since died.
  hasTarget_ = target != nullptr;
}

void ObjectBinding::setGameObject(GameObject* object) {
  gameObject_ = object;
  hasGameObject_ = object != nullptr;
}

void ObjectBinding::setTransforms(const std::vector<Transform*>& transforms) {
  transforms_.assign(transforms.begin(), transforms.end());
  // Set even for an empty list, which then binds an empty TransformList.
  hasTransforms_ = true;
}

std::string ObjectBinding::where() const {
  const Scene* scene = gameObject().scene();
  return fmt::format("scene '{}', object '{}', ObjectBinding", scene ? scene->name() : "",
                     gameObject().path());
}

void ObjectBinding::Install(Container& container) const {
  if (!hasTarget_ && !hasGameObject_ && !hasTransforms_ && contracts_.empty())
    throw BindingError(
        fmt::format("{}: binds nothing (set 'target', 'gameObject' or 'transforms')", where()));
  // Contracts without a target enter here too, so they fail on the missing target instead of being
  // ignored.
  if (hasTarget_ || !contracts_.empty()) {
    Component* target = target_.get();
    if (!target)
      throw BindingError(fmt::format("{}: field 'target' names no live component", where()));
    if (contracts_.empty())
      throw BindingError(fmt::format("{}: field 'contracts' is empty", where()));
    std::vector<ContractCast> casts;
    for (const std::string& name : contracts_) {
      const ContractRegistry::Entry* entry = ContractRegistry::Find(name);
      if (!entry)
        throw BindingError(
            fmt::format("{}: field 'contracts': unknown contract '{}'", where(), name));
      // A trial cast: null means the component lacks the contract, and the error comes before this
      // call adds a binding.
      if (!entry->cast.cast(static_cast<Component*>(target)))
        throw BindingError(fmt::format("{}: field 'contracts': component '{}' is not a '{}'",
                                       where(), target->typeName(), name));
      casts.push_back(entry->cast);
    }
    // Bound as Component because the registered casts expect a Component pointer behind the void*.
    container.BindContracts<Component>(std::move(casts)).FromInstance(target).WithId(id_);
  }
  if (hasGameObject_) {
    GameObject* object = gameObject_.get();
    if (!object)
      throw BindingError(fmt::format("{}: field 'gameObject' names no live object", where()));
    container.Bind<GameObject>().FromInstance(object).WithId(id_);
  }
  if (hasTransforms_) {
    // The container keeps this list alive; the transforms in it are only borrowed.
    auto list = std::make_shared<TransformList>();
    for (size_t i = 0; i < transforms_.size(); ++i) {
      Transform* t = transforms_[i].get();
      if (!t)
        throw BindingError(
            fmt::format("{}: field 'transforms' [{}] names no live transform", where(), i));
      list->push_back(t);
    }
    container.Bind<TransformList>().FromInstance(std::move(list)).WithId(id_);
  }
}

}  // namespace engine::di
