#pragma once
// A failure the game cannot go on from, met inside a procedure that runs on the frame loop
// (a stage scene that does not load, a catalogue with no next stage). The procedure records
// it here and the program's loop stops with exit code 2 and the message, instead of idling
// forever with no stage. Main thread only.
#include <optional>
#include <string>

namespace railsketch {

// Keeps the first report; later ones are consequences of it.
void ReportFatalError(std::string message);
const std::optional<std::string>& FatalError();
void ClearFatalError();

}  // namespace railsketch
