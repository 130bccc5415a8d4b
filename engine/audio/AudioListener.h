#pragma once
// Hears the scene: while at least one listener is enabled, sources of its engine are audible
// (through the device, when there is one). The volume is shared by all listeners of an
// engine, as it has one output.
#include "engine/content/Registry.h"
#include "engine/core/Component.h"

namespace engine {
class EngineContext;
}

namespace engine::audio {

class AudioListener : public Component {
 public:
  // The engine's listener volume, 0 to 1; 1 (and setting does nothing) without audio.
  static float volume(const EngineContext& context);
  static void setVolume(const EngineContext& context, float volume);

  static void Reflect(content::Fields<AudioListener>&) {}

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine::audio
