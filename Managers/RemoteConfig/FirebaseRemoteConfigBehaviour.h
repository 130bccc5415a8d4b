#pragma once
// The hidden engine object "~FirebaseRemoteConfigBehaviour" that brings the Firebase SDK's
// fetch results from its threads to the engine's main thread (see MainThreadBehaviour: a
// locked queue drained once per frame, in posting order; an action that throws is logged
// and does not stop the ones after it).
#include "Managers/Core/MainThreadBehaviour.h"

namespace Velunor {

class FirebaseRemoteConfigBehaviour : public MainThreadBehaviour<FirebaseRemoteConfigBehaviour> {
 public:
  static constexpr const char* kObjectName = "~FirebaseRemoteConfigBehaviour";
};

}  // namespace Velunor
