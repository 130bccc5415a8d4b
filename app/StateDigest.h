#pragma once
// A digest of the game's state at one moment: the stage shown and the game system's state,
// the stored progress, the drawn route, and the poses of the trains and the cars. A run and
// its replay end with equal digests; any difference in what the player could see changes it.
//
// Only game state goes in: objects in scene order (never by address), floats written in
// their shortest exact form (-0 as 0), so the same state gives the same text on any build.
#include <cstdint>
#include <string>

namespace engine {
class Engine;
}

namespace railsketch {

struct StateDigest {
  std::string text;  // what the hash covers, one fact a line
  uint64_t hash = 0;
  std::string Hex() const;  // 16 lowercase hex digits
};

// FNV-1a, 64 bits.
uint64_t Fnv1a64(const std::string& text);

// Reads the engine's scenes and the stored progress.
StateDigest DigestState(engine::Engine& engine);

}  // namespace railsketch
