#pragma once
// Contract names for scene content: "IGameCamera" -> the C++ interface, with the cast that
// turns a scene component into it (a checked dynamic_cast, so a component that does not
// implement the contract is detected when the scene installs, not used wrongly later).
// Process-wide, main thread only; registering a name again replaces it.
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/Component.h"
#include "engine/di/Container.h"

namespace engine::di {

class ContractRegistry {
 public:
  struct Entry {
    std::string name;
    ContractCast cast;  // its `cast` receives an engine::Component* (as void*)
  };

  template <class T>
  static void Register(std::string name) {
    static_assert(std::is_polymorphic_v<T>, "a scene contract must be a polymorphic type");
    Register(std::move(name),
             ContractCast{typeid(T), [](void* component) -> void* {
                            return dynamic_cast<T*>(static_cast<Component*>(component));
                          }});
  }
  static void Register(std::string name, ContractCast cast);
  // Null when the name is unknown.
  static const Entry* Find(std::string_view name);
};

}  // namespace engine::di
