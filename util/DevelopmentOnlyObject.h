#pragma once
// Marks an object as a development aid: it switches itself off as soon as it wakes, so it
// and its children stay hidden unless something turns them on again.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class DevelopmentOnlyObject final : public engine::Component {
 protected:
  void Awake() override { gameObject().setActive(false); }
};
