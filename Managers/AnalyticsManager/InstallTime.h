#pragma once
// The "install_time" user property: a UTC clock reading (100 ns ticks since 0001-01-01)
// written as yyyyMMddHH, e.g. 5 March 2020, 14:07 UTC -> "2020030514".
#include <cstdint>
#include <string>

namespace Velunor {

std::string FormatInstallTime(int64_t utcTicks);

}  // namespace Velunor
