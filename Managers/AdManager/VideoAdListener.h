#pragma once
// The rewarded-video events: those of every ad plus the reward.
#include "Managers/AdManager/AdListener.h"

namespace Velunor {

class VideoAdListener : public AdListener {
 public:
  AdEvent<AdCategory> OnAdRewarded;

  void InvokeAdRewarded(AdCategory category) const { OnAdRewarded.Invoke(category); }
};

}  // namespace Velunor
