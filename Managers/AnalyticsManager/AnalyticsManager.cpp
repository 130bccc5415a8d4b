/*
 * Passes analytics reports to the registered modules, holding them back until the user's consent
 * decision is known. The reporting methods wrap their arguments in a closure and give it to
 * deliver, which either queues it or runs it on the modules at once. onConsent tells the modules
 * the decision, then replays the queue in order. The flag and the queue are shared under lockObj.
 */
#include "Managers/AnalyticsManager/AnalyticsManager.h"

#include <stdexcept>
#include <utility>

#include <spdlog/spdlog.h>

#include "Managers/AnalyticsManager/AnalyticsPlatformParts.h"
#include "Managers/AnalyticsManager/ApplicationInfoPlugin.h"
#include "Managers/AnalyticsManager/InstallTime.h"
#include "Managers/Core/Clock.h"
#include "Managers/Core/KitPreferences.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "engine/core/Preferences.h"

namespace Velunor {
namespace {

engine::Preferences* preferences() {
  return KitPreferences("AnalyticsManager", "install properties are not recorded");
}

}  // namespace

// The callback holds a bare this, so the manager must still be alive whenever consent is reported.
void AnalyticsManager::init() {
  MultiModuleManagerBase::init();
  GDPRConsentManager::RegisterConsentedCallback([this](bool status) { onConsent(status); });
}

// The stored version doubles as the marker that this has already run, so a later app update leaves
// install_version as it was. The install time is the clock at this first run. Without preferences
// neither property is sent.
void AnalyticsManager::OnInitialize() {
  engine::Preferences* prefs = preferences();
  if (!prefs || !prefs->GetString(kInstallVersionKey).empty()) return;
  const std::string version = CreateApplicationInfoPlugin()->GetVersionName();
  // Stored before the properties go out: a process that ends before the consent decision
  // loses them rather than sending them twice.
  prefs->SetString(kInstallVersionKey, version);
  prefs->Save();
  SetUserProperty("install_version", version);
  SetUserProperty("install_time", FormatInstallTime(Clock::UtcNowTicks()));
}

// Either answer opens the gate: contented means that a decision was made, not that the user
// agreed, and the modules get the status before any queued report. The lock is held through the
// replay, so a report from another thread waits and cannot overtake the queued ones.
void AnalyticsManager::onConsent(bool status) {
  std::lock_guard lock(lockObj);
  for (AnalyticsModule* module : Modules) module->SetPrivacyStatus(status);
  contented = true;
  std::deque<std::function<void()>> waiting;
  waiting.swap(waitingActionList);
  for (const auto& action : waiting) action();
}

bool AnalyticsManager::IsContented() const {
  std::lock_guard lock(lockObj);
  return contented;
}

size_t AnalyticsManager::WaitingActionCount() const {
  std::lock_guard lock(lockObj);
  return waitingActionList.size();
}

// The flag is tested and the action queued under one lock; otherwise a decision falling between
// the two steps would leave the report in a queue already replayed. The queued action calls
// visitModules rather than deliver, so the replay does not come back for the lock that onConsent
// holds.
void AnalyticsManager::deliver(ModuleFilter type, ModuleCall call) {
  {
    std::lock_guard lock(lockObj);
    if (!contented) {
      addWaitingActionList(
          [this, type = std::move(type), call = std::move(call)] { visitModules(type, call); });
      return;
    }
  }
  // After the decision: on the reporting thread, outside the lock. The hand-over ran under
  // it, so nothing of this thread is still waiting.
  visitModules(type, call);
}

// An empty filter reaches every module. Otherwise the module's runtime type must match exactly, so
// a filter naming a base class does not select its subclasses.
void AnalyticsManager::visitModules(const ModuleFilter& type, const ModuleCall& call) const {
  for (AnalyticsModule* module : Modules)
    if (!type || std::type_index(typeid(*module)) == *type) call(*module);
}

// Call with lockObj held, as deliver does. Making room before the push keeps the queue within
// kMaxWaitingActions.
void AnalyticsManager::addWaitingActionList(std::function<void()> action) {
  if (waitingActionList.size() >= kMaxWaitingActions) {
    spdlog::debug("AnalyticsManager: {} reports wait for consent; the oldest is dropped",
                  waitingActionList.size());
    waitingActionList.pop_front();
  }
  waitingActionList.push_back(std::move(action));
}

// The name is captured by copy because the closure may run long after the caller's string is gone.
void AnalyticsManager::logEvent(const std::string& name, ModuleFilter type) {
  deliver(std::move(type), [name](AnalyticsModule& m) { m.LogEvent(name); });
}

void AnalyticsManager::logEvent(const std::string& name, std::vector<AnalyticsParameter> parameters,
                                ModuleFilter type) {
  deliver(std::move(type), [name, parameters = std::move(parameters)](AnalyticsModule& m) {
    m.LogEvent(name, parameters);
  });
}

void AnalyticsManager::LogStartLevel(const std::string& level) {
  deliver(std::nullopt, [level](AnalyticsModule& m) { m.LogStartLevel(level); });
  currentLevel = level;
  startTime = Clock::UtcNowTicks();
}

// The duration is worked out now, not on delivery, so time spent waiting for consent is not
// counted. Ticks are ten million to the second: 25,000,000 ticks give 2.5. A level other than the
// one last started reports 0.
void AnalyticsManager::LogAchieveLevel(const std::string& level) {
  double time = 0.0;
  if (level == currentLevel) time = static_cast<double>(Clock::UtcNowTicks() - startTime) * 1e-7;
  deliver(std::nullopt, [level, time](AnalyticsModule& m) { m.LogAchieveLevel(level, time); });
  currentLevel.clear();
  startTime = 0;
}

void AnalyticsManager::LogAdImpression(AdType adType) {
  deliver(std::nullopt, [adType](AnalyticsModule& m) { m.LogAdImpression(adType); });
}

void AnalyticsManager::LogAdClick(AdType adType) {
  deliver(std::nullopt, [adType](AnalyticsModule& m) { m.LogAdClick(adType); });
}

void AnalyticsManager::LogPurchase(const IAPMetadata& iapMetadata) {
  deliver(std::nullopt, [iapMetadata](AnalyticsModule& m) { m.LogPurchase(iapMetadata); });
}

void AnalyticsManager::setUserProperty(const std::string& name, const std::string& property,
                                       ModuleFilter type) {
  deliver(std::move(type),
          [name, property](AnalyticsModule& m) { m.SetUserProperty(name, property); });
}

void AnalyticsManager::setUserId(const std::string& userId, ModuleFilter type) {
  deliver(std::move(type), [userId](AnalyticsModule& m) { m.SetUserId(userId); });
}

void AnalyticsManager::SetInstallSource(const std::string& installSource) {
  deliver(std::nullopt, [installSource](AnalyticsModule& m) { m.SetInstallSource(installSource); });
}

}  // namespace Velunor
