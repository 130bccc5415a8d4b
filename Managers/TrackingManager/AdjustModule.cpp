/*
 * Forwards the conversion callback, initialisation and privacy switch to the one owned plugin,
 * which CreateAdjustPlugin supplies by default; the calls dereference it unchecked, so an injected
 * plugin must not be null.
 */
#include "Managers/TrackingManager/AdjustModule.h"

#include <utility>

#include "Managers/TrackingManager/AdjustPlatformParts.h"

namespace Velunor {

AdjustModule::AdjustModule() : AdjustModule(CreateAdjustPlugin()) {}

AdjustModule::AdjustModule(std::unique_ptr<AdjustPlugin> plugin) : plugin(std::move(plugin)) {}

void AdjustModule::SetOnConversion(ConversionCallback onConversion) {
  plugin->SetOnConversion(std::move(onConversion));
}

void AdjustModule::OnInitialize() { plugin->OnInitialize(); }

void AdjustModule::SetPrivacyStatus(bool status) { plugin->SetPrivacyStatus(status); }

}  // namespace Velunor
