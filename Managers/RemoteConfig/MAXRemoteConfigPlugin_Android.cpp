/*
 * Carries calls from C++ to the AppLovin variable service and its updates back. Each call down
 * looks the service up afresh and falls back when there is none: the getters return the caller's
 * default, LoadVariables logs and returns. On the way up, the listener's Invoke copies the
 * bundle's keys into C++ strings and raises its own event, which the plugin's constructor has tied
 * to the plugin's OnVariableUpdate.
 */
#include "Managers/RemoteConfig/MAXRemoteConfigPlugin_Android.h"

#include <exception>

#include <spdlog/spdlog.h>

#include "Managers/Platform/AndroidPlayer.h"

namespace Velunor {

using engine::android::JavaClass;
using engine::android::JavaObject;

namespace {

// Nothing is cached: every call passes the activity that is current at that moment to
// "getInstance".
JavaObject VariableService() {
  return JavaClass("com.applovin.sdk.AppLovinSdk")
      .CallStatic<JavaObject>("getInstance", AndroidPlayer::CurrentActivity())
      .Call<JavaObject>("getVariableService");
}

// The texts of a Java Object[] of strings ("toArray" of a key set).
std::vector<std::string> Strings(const JavaObject& array) {
  std::vector<std::string> out;
  // A null array counts as no keys, and the JNI calls below are not made on it.
  if (array.IsNull()) return out;
  JNIEnv* env = engine::android::Jvm::Env();
  const auto raw = static_cast<jobjectArray>(array.Raw());
  const jsize n = env->GetArrayLength(raw);
  out.reserve(static_cast<size_t>(n));
  // Each GetObjectArrayElement call creates a new JNI local reference, which is handed to
  // FromLocal before the text is copied out.
  for (jsize i = 0; i < n; ++i)
    out.push_back(JavaObject::FromLocal(env->GetObjectArrayElement(raw, i)).ToStdString());
  return out;
}

}  // namespace

MAXRemoteConfigPlugin_Android::MAXAdsVariableServiceListener::MAXAdsVariableServiceListener()
    : JavaProxy("com.applovin.sdk.AppLovinVariableService$OnVariablesUpdateListener") {}

JavaObject MAXRemoteConfigPlugin_Android::MAXAdsVariableServiceListener::Invoke(
    const std::string& method, const std::vector<JavaObject>& args) {
  if (method != "onVariablesUpdate") return {};
  // A missing or null bundle still counts as an update: the event is raised with an empty key
  // list.
  const JavaObject bundle = args.empty() ? JavaObject() : args[0];
  const std::vector<std::string> keys =
      bundle.IsNull() ? std::vector<std::string>()
                      : Strings(bundle.Call<JavaObject>("keySet").Call<JavaObject>("toArray"));
  // Nothing may throw back into the SDK's thread.
  try {
    OnVariableUpdate.Raise(keys);
  } catch (const std::exception& e) {
    spdlog::error("MAXRemoteConfig (Android): a variables-update subscriber failed: {}", e.what());
  }
  return {};
}

MAXRemoteConfigPlugin_Android::MAXRemoteConfigPlugin_Android()
    : variableServiceListener(std::make_unique<MAXAdsVariableServiceListener>()) {
  // Subscribed once here, so repeated LoadVariables calls do not multiply the events raised per
  // update.
  variableServiceListener->OnVariableUpdate.Subscribe(
      [this](const std::vector<std::string>& keys) { OnVariableUpdate.Raise(keys); });
}

void MAXRemoteConfigPlugin_Android::LoadVariables() {
  const JavaObject service = VariableService();
  if (service.IsNull()) {
    spdlog::error("MAXRemoteConfig (Android): the SDK has no variable service; nothing loads");
    return;
  }
  // The listener is set before the load is requested, so that an update from this load finds it in
  // place.
  service.Call("setOnVariablesUpdateListener", variableServiceListener->Object());
  service.Call("loadVariables");
}

bool MAXRemoteConfigPlugin_Android::GetBoolVariable(const std::string& key, bool defaultValue) {
  const JavaObject service = VariableService();
  if (service.IsNull()) return defaultValue;
  return service.Call<bool>("getBoolean", key, defaultValue);
}

// The service gets the default as well, so it covers both a missing service and a key the service
// lacks.
std::string MAXRemoteConfigPlugin_Android::GetStringVariable(const std::string& key,
                                                             const std::string& defaultValue) {
  const JavaObject service = VariableService();
  if (service.IsNull()) return defaultValue;
  return service.Call<std::string>("getString", key, defaultValue);
}

}  // namespace Velunor
