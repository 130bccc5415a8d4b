#pragma once
// The one-time Firebase platform set-up shared by analytics and remote configuration:
// Initialize() runs it on the first call only (desktop and Android need no work of their
// own; the flag keeps the order of first users irrelevant). Any thread.
namespace Velunor {

class Firebase {
 public:
  static void Initialize();
  static bool IsInitialized();

 private:
  // Back to the state at process start. Only the tests' support (a friend) calls it: the
  // application never restarts its kit.
  friend struct KitTestAccess;
  static void restoreInitialState();
};

}  // namespace Velunor
