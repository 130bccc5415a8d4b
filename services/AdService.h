#pragma once
// The game's one door to advertising: the banner at the bottom over a light grey strip, and
// interstitials on request. Adds no rule of its own; when an interstitial's close callback
// runs, and with which flag, is the ad manager's business (at once with false when no ad can
// be shown). Main thread only.
#include <functional>

#include "engine/di/Interfaces.h"

namespace Velunor {
class AdManager;
}

class AdService final : public engine::di::IInitializable {
 public:
  AdService() = default;
  explicit AdService(Velunor::AdManager* adManager) : _adManager(adManager) {}

  void Inject(engine::di::Container& container);
  void Initialize() override;

  void ShowBanner();
  void HideBanner();
  // `onClose` runs exactly once with the ad manager's result; the category is dropped.
  void ShowInterstitial(std::function<void(bool)> onClose);

 private:
  Velunor::AdManager* _adManager = nullptr;
};
