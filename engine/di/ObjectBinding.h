#pragma once
// A scene object contributes bindings to its scene's context. Up to three kinds, each
// under the same optional id:
//   target + contracts  a component, bound as each named contract (names looked up in the
//                       ContractRegistry; unknown names and components that do not
//                       implement a contract are errors naming the object and the field)
//   gameObject          a game object, bound as engine::GameObject
//   transforms          a list of transforms, bound as TransformList
// Bound scene objects live as long as the scene, as does the context that holds them.
// Install() runs when the scene's context installs; an ObjectBinding that binds nothing is
// an error too.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine::di {

class Container;

using TransformList = std::vector<Transform*>;

class ObjectBinding : public Component {
 public:
  void setTarget(Component* target);
  Component* target() const { return target_.get(); }
  void setContracts(std::vector<std::string> names) { contracts_ = std::move(names); }
  const std::vector<std::string>& contracts() const { return contracts_; }
  void setId(std::string id) { id_ = std::move(id); }
  const std::string& id() const { return id_; }

  void setGameObject(GameObject* object);
  void setTransforms(const std::vector<Transform*>& transforms);

  void Install(Container& container) const;

 private:
  std::string where() const;

  Handle<Component> target_;
  bool hasTarget_ = false;
  std::vector<std::string> contracts_;
  std::string id_;
  Handle<GameObject> gameObject_;
  bool hasGameObject_ = false;
  std::vector<Handle<Transform>> transforms_;
  bool hasTransforms_ = false;
};

}  // namespace engine::di
