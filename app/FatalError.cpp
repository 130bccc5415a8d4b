/*
 * Holds the first reported failure in one static slot; further reports are dropped until
 * ClearFatalError empties it.
 */
#include "app/FatalError.h"

#include <utility>

namespace railsketch {
namespace {

std::optional<std::string>& Slot() {
  static std::optional<std::string> slot;
  return slot;
}

}  // namespace

void ReportFatalError(std::string message) {
  if (!Slot()) Slot() = std::move(message);
}

const std::optional<std::string>& FatalError() { return Slot(); }

void ClearFatalError() { Slot().reset(); }

}  // namespace railsketch
