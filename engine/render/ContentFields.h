#pragma once
// Content fields that several render components share.
#include "engine/content/Registry.h"
#include "engine/core/Component.h"

namespace engine::content {

// The component's enabled flag, as "enabled": false in a scene.
template <class T>
void EnabledField(Fields<T>& f) {
  f.custom("enabled", false, [](T& c, const Json& j, ReadContext& ctx) {
    bool on = true;
    ReadValue(j, on, ctx);
    c.setEnabled(on);
  });
}

}  // namespace engine::content
