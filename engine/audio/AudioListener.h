#pragma once
// Hears the scene: while at least one listener is enabled, sources are audible (through
// the device, when there is one). The volume is shared by all listeners, as there is one
// output.
#include "engine/content/Registry.h"
#include "engine/core/Component.h"

namespace engine::audio {

class AudioListener : public Component {
 public:
  static float volume();
  static void setVolume(float volume);

  static void Reflect(content::Fields<AudioListener>&) {}

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine::audio
