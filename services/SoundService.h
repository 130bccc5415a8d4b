#pragma once
// The game's sound cues, played through the kit's audio manager. Runs that never start the
// manager (tools, most tests) stay silent; so does a run without an audio device, where the
// manager still keeps its record of what was played.
#include "Managers/AudioManager/AudioManager.h"

class SoundService final {
 public:
  using Cue = Velunor::Audio::SE;
  static void Play(Cue cue);
  // The quiet music loop; starting it again while it plays changes nothing.
  static void StartMusic();
};
