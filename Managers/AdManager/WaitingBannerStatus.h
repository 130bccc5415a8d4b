#pragma once
// What AdManager remembers of one category's banner requests made before it is
// initialised; only the latest state is replayed.
#include <cstdint>

#include "Managers/AdManager/AdModule.h"
#include "Managers/Core/KitEnums.h"
#include "engine/core/Math.h"

namespace Velunor {

enum class WaitingBannerPositionType : int32_t { None = 0, PositionAlignment = 1, PositionXY = 2 };

struct WaitingBannerStatus {
  bool IsLoad = false;
  bool IsShow = false;
  bool IsShowBack = false;
  engine::Color BackColor{0, 0, 0, 0};
  AdLoadCallback LoadCallback;
  WaitingBannerPositionType PositionType = WaitingBannerPositionType::None;
  BannerAdPosition Position = BannerAdPosition::Top;
  int32_t x = 0;
  int32_t y = 0;
};

}  // namespace Velunor
