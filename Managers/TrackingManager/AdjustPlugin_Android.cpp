/*
 * Passes attributions from the Java side to a C++ callback and sends the tracking switch the other
 * way. SetOnConversion wraps the callback in a listener, stores it, then registers it; Java later
 * enters through Invoke.
 */
#include "Managers/TrackingManager/AdjustPlugin_Android.h"

#include <exception>
#include <utility>

#include <spdlog/spdlog.h>

namespace Velunor {

using engine::android::JavaClass;
using engine::android::JavaObject;

AdjustPlugin_Android::AdjustAttributionChangedListener::AdjustAttributionChangedListener(
    TrackingModule::ConversionCallback action)
    : JavaProxy(kListenerInterface), onAttributionChangedAction(std::move(action)) {}

JavaObject AdjustPlugin_Android::AdjustAttributionChangedListener::Invoke(
    const std::string& method, const std::vector<JavaObject>& args) {
  if (method != "onAttributionChanged") return {};
  if (!onAttributionChangedAction) return {};
  // A call without arguments still reaches the action, with an empty network name.
  const std::string network = args.empty() ? std::string() : args[0].ToStdString();
  // Nothing may throw back into the Java side that called us.
  try {
    onAttributionChangedAction(network);
  } catch (const std::exception& e) {
    spdlog::error("Adjust (Android): a conversion subscriber failed for network \"{}\": {}",
                  network, e.what());
  }
  return {};
}

void AdjustPlugin_Android::SetOnConversion(TrackingModule::ConversionCallback onConversion) {
  auto listener = std::make_unique<AdjustAttributionChangedListener>(std::move(onConversion));
  // Moving the pointer into the list leaves the listener at its heap address.
  const JavaObject& object = listener->Object();
  {
    // The lock covers only the list and is released before the call into Java.
    std::lock_guard lock(mutex);
    listeners.push_back(std::move(listener));
  }
  JavaClass(kActivityClass).CallStatic("registerOnAttributionChangedListener", object);
}

void AdjustPlugin_Android::SetPrivacyStatus(bool status) {
  JavaClass(kSdkClass).CallStatic("setEnabled", status);
}

}  // namespace Velunor
