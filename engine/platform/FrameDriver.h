#pragma once
// Who calls a run's frames. A desktop program loops by itself; a browser page calls one frame
// per display refresh and needs control back between frames, so there the call returns before
// the first frame and the run lives on in what the two functions hold.
#include <functional>

namespace engine::platform {

// True where the host calls each frame at the display's rate (a browser's animation frames):
// a window run must not wait for its next frame itself.
bool HostPacesFrames();

// Calls frame() until it returns false, then finish() once. On the desktop, returns finish()'s
// result when done. In a browser, returns 0 at once; the browser then calls the frames, and
// finish()'s result becomes the page's exit code.
int DriveFrames(std::function<bool()> frame, std::function<int()> finish);

}  // namespace engine::platform
