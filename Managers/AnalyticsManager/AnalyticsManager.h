#pragma once
// The kit's single entry point for analytics: every report goes to each module the start-up
// code gave the manager (or, in the <M> forms, only to modules whose class is exactly M).
//
// Guarantees:
// - nothing reaches a module before the consent decision: until then each report waits as a
//   deferred delivery in a list of at most kMaxWaitingActions entries (on overflow the oldest
//   is dropped); the decision first reaches every module's SetPrivacyStatus, then the waiting
//   deliveries run in the order the reports were made, then reports go straight through.
//   A refusal does not stop deliveries: the modules turn collection off themselves;
// - reports may come from any thread: the decision check and the append, and the whole
//   hand-over at the decision, are one critical section, so each thread's reports reach the
//   modules in the order that thread made them, each exactly once, and no report overtakes
//   the waiting ones. Direct deliveries after the decision run on the reporting thread;
// - LogAchieveLevel measures the time since LogStartLevel of the same level when it is called
//   (a report that waits carries that time, not one taken at delivery); level timing is a
//   main-thread affair;
// - on the first launch of an installation (no stored "velunorkit_install_version") the
//   manager records the application version and the UTC launch hour as the user properties
//   "install_version" and "install_time", storing the version first.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "Managers/AnalyticsManager/AnalyticsModule.h"
#include "Managers/AnalyticsManager/AnalyticsParameter.h"
#include "Managers/Core/IAPMetadata.h"
#include "Managers/Core/KitEnums.h"
#include "Managers/Core/MultiModuleManagerBase.h"

namespace Velunor {

class AnalyticsManager : public MultiModuleManagerBase<AnalyticsManager, AnalyticsModule> {
 public:
  static constexpr size_t kMaxWaitingActions = 100;
  static constexpr const char* kInstallVersionKey = "velunorkit_install_version";

  void LogEvent(const std::string& name) { logEvent(name, std::nullopt); }
  template <class M>
  void LogEvent(const std::string& name) {
    logEvent(name, std::type_index(typeid(M)));
  }
  void LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    logEvent(name, std::move(parameters), std::nullopt);
  }
  template <class M>
  void LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    logEvent(name, std::move(parameters), std::type_index(typeid(M)));
  }
  void LogStartLevel(const std::string& level);
  void LogAchieveLevel(const std::string& level);
  void LogAdImpression(AdType adType);
  void LogAdClick(AdType adType);
  void LogPurchase(const IAPMetadata& iapMetadata);
  void SetUserProperty(const std::string& name, const std::string& property) {
    setUserProperty(name, property, std::nullopt);
  }
  template <class M>
  void SetUserProperty(const std::string& name, const std::string& property) {
    setUserProperty(name, property, std::type_index(typeid(M)));
  }
  void SetUserId(const std::string& userId) { setUserId(userId, std::nullopt); }
  template <class M>
  void SetUserId(const std::string& userId) {
    setUserId(userId, std::type_index(typeid(M)));
  }
  void SetInstallSource(const std::string& installSource);

  // Install properties (see above).
  void OnInitialize() override;

  // Whether the decision has arrived, and how many reports wait for it. Any thread.
  bool IsContented() const;
  size_t WaitingActionCount() const;

 protected:
  void init() override;

 private:
  // Absent: every module; otherwise only modules of exactly this class.
  using ModuleFilter = std::optional<std::type_index>;
  using ModuleCall = std::function<void(AnalyticsModule&)>;

  void logEvent(const std::string& name, ModuleFilter type);
  void logEvent(const std::string& name, std::vector<AnalyticsParameter> parameters,
                ModuleFilter type);
  void setUserProperty(const std::string& name, const std::string& property, ModuleFilter type);
  void setUserId(const std::string& userId, ModuleFilter type);

  // The delivery rule: straight to the modules after the decision, else a deferred delivery.
  void deliver(ModuleFilter type, ModuleCall call);
  void visitModules(const ModuleFilter& type, const ModuleCall& call) const;
  // Caller holds lockObj.
  void addWaitingActionList(std::function<void()> action);
  void onConsent(bool status);

  // Re-entrant: a module called during the hand-over may report again on the same thread.
  mutable std::recursive_mutex lockObj;
  bool contented = false;
  std::deque<std::function<void()>> waitingActionList;
  // Main thread only.
  std::string currentLevel;
  int64_t startTime = 0;
};

}  // namespace Velunor
