#pragma once
// A manager without modules (the audio manager).
#include <memory>

#include "Managers/Core/ManagerBase.h"

namespace Velunor {

template <class T>
class SimpleManagerBase : public ManagerBase<T> {
 public:
  // Creates Instance with T's no-argument constructor, runs init() and returns Instance.
  static T* Initialize() {
    if (ManagerBase<T>::installInstance(std::make_unique<T>()))
      ManagerBase<T>::runInit(*ManagerBase<T>::Instance());
    return ManagerBase<T>::Instance();
  }
};

}  // namespace Velunor
