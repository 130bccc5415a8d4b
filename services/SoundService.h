#pragma once
// The game's sound cues, played through the kit's audio manager. Runs that never start the
// manager (tools, most tests) stay silent; so does a run without an audio device, where the
// manager still keeps its record of what was played.
#include <cstdint>

class SoundService final {
 public:
  // The kit's sound-effect indexes (Velunor::Audio::SE), repeated here so that the game's
  // layers play cues without seeing the kit; SoundService.cpp checks the two stay equal.
  enum class Cue : int32_t {
    RailClick = 0,
    Board = 1,
    Horn = 2,
    PickUpChime = 3,
    Crash = 4,
    Fanfare = 5,
    FailSting = 6,
    UITap = 7,
  };
  static void Play(Cue cue);
  // The quiet music loop; starting it again while it plays changes nothing.
  static void StartMusic();
};
