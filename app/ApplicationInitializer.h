#pragma once
// What the application fixes once, when it has loaded and before its first scene: frame
// pacing (no vertical sync, 60 frames a second), a single touch, and the three kit managers
// the game talks to (ads on MAX, analytics on Firebase, attribution on Adjust). The consent
// manager has a load-time initialiser of its own; no order between the two is relied upon.
//
// Initialize() acts on the given engine (its clock and its input). It acts once per process;
// later calls do nothing, so a second engine in one process keeps the first one's managers.
namespace engine {
class EngineContext;
}

namespace Game {

class ApplicationInitializer {
 public:
  static void Initialize(engine::EngineContext& engine);
  // Whether Initialize() has run in this process.
  static bool HasRun();
  // For tests: the next Initialize() acts again (the kit's own reset drops the managers).
  static void ResetForTests();
};

}  // namespace Game
