#pragma once
// For tests only: returns every kit singleton to its state at process start (no managers,
// no modules, no consent decision, no hidden objects, the SDK not started, the cached
// configuration dropped, the system clock and the desktop platform). Cancels the kit's
// routines first, so nothing resumes into freed state. Main thread.
namespace Velunor {

void ResetKitForTests();

}  // namespace Velunor
