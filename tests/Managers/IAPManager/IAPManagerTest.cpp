/*
 * Checks how purchases pass from the manager through a store module to the caller and on to
 * analytics, and how listeners and product identifiers behave by themselves. A scripted store
 * answers inside the call, so callbacks and analytics lines can be compared in order without
 * running frames. The dummy store covers the opposite case, where no answer comes. The scripted
 * result, the analytics log and the identifier table are shared between tests, so tests set or
 * clear them before relying on them.
 */
#include "Managers/IAPManager/IAPManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "Managers/IAPManager/DummyIAPModule.h"
#include "Managers/IAPManager/IAPProductIdConverter.h"
#include "tests/Managers/AnalyticsManager/KitAnalyticsTestSupport.h"

namespace {

using namespace Velunor;
using Lines = std::vector<std::string>;

// The number shows up again in the expected text: ScriptedIAPModule builds the product id from it,
// giving "coins-1".
constexpr auto kCoins = static_cast<IAPProduct>(1);

// A store whose purchases end at once with the result a test chooses.
class ScriptedIAPModule : public IAPModule {
 public:
  // Static because the manager creates the module from its type and the test holds no instance.
  // The value carries over to later tests, so one that depends on the result must set it first.
  static inline IAPResult result = IAPResult::Succeed;

  bool Initialized() const override { return true; }
  // Calls back before returning, so the caller can check the outcome on the next line. An empty
  // callback is skipped, since calling an empty std::function throws.
  void Purchase(IAPProduct product, PurchaseCallback callback) override {
    if (callback) callback(product, result);
  }
  void Restore(RestoreCallback callback) override {
    if (callback) callback(true);
  }
  void Debug_ConsumeAllProducts() override {}
  IAPMetadata GetMetadata(IAPProduct product) override {
    IAPMetadata m;
    m.ProductId = "coins-" + std::to_string(static_cast<int>(product));
    // 199 with two decimal places is 1.99, the price expected in the LogPurchase line.
    m.LocalizedPrice = Decimal(199, 2);
    m.CurrencyCode = "USD";
    return m;
  }
  std::shared_ptr<IAPListener> GetListener() override { return listener_; }
  void OnInitialize() override {}
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}

 private:
  std::shared_ptr<IAPListener> listener_ = std::make_shared<IAPListener>();
};

class IAPManagerTest : public kittest::KitTest {
 protected:
  IAPManagerTest() {
    MarkInstallRecorded();
    GDPRConsentManager::Initialize();
  }
};

// The callback and the analytics module write to the same log, which makes their order visible.
// The digit after "callback" is the result's numeric value: 0 succeeded, 1 failed, 2 cancelled.
// Only 0 is followed by a LogPurchase line.
TEST_F(IAPManagerTest, OnlyASucceededPurchaseIsReportedAndAfterTheCallersCallback) {
  MultiModuleManagerBase<AnalyticsManager, AnalyticsModule>::Initialize<kittest::RecordingModule>();
  IAPManager* iap = ModuleManagerBase<IAPManager, IAPModule>::Initialize<ScriptedIAPModule>();
  const struct {
    IAPResult result;
    Lines after;
  } cases[] = {
      {IAPResult::Succeed, {"callback 0", "1:LogPurchase(coins-1,1.99,USD)"}},
      {IAPResult::Failed, {"callback 1"}},
      {IAPResult::Cancelled, {"callback 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.result));
    // Drops what start-up or the previous case logged, so that the comparison sees this purchase
    // alone.
    kittest::AnalyticsLog::Get().Clear();
    ScriptedIAPModule::result = c.result;
    iap->Purchase(kCoins, [](IAPProduct p, IAPResult r) {
      EXPECT_EQ(p, kCoins);
      kittest::AnalyticsLog::Get().Add("callback " + std::to_string(static_cast<int>(r)));
    });
    EXPECT_EQ(Log(), c.after);
  }
  kittest::AnalyticsLog::Get().Clear();
  ScriptedIAPModule::result = IAPResult::Succeed;
  iap->Purchase(kCoins);
  EXPECT_EQ(Log(), Lines{"1:LogPurchase(coins-1,1.99,USD)"}) << "no callback is needed";
}

// No analytics manager is started here, so the report after a succeeded purchase has nowhere to go
// and must not disturb the callback.
TEST_F(IAPManagerTest, WithoutAnalyticsASucceededPurchaseOnlyCallsBack) {
  IAPManager* iap = ModuleManagerBase<IAPManager, IAPModule>::Initialize<ScriptedIAPModule>();
  int called = 0;
  iap->Purchase(kCoins, [&](IAPProduct, IAPResult) { ++called; });
  EXPECT_EQ(called, 1);
  bool restored = false;
  iap->Restore([&](bool ok) { restored = ok; });
  EXPECT_TRUE(restored);
  EXPECT_EQ(iap->Listener(), iap->Listener()) << "a real store keeps one listener";
}

TEST_F(IAPManagerTest, TheDummyStoreIsNeverReadyAndNeverCallsBack) {
  MultiModuleManagerBase<AnalyticsManager, AnalyticsModule>::Initialize<kittest::RecordingModule>();
  kittest::AnalyticsLog::Get().Clear();
  IAPManager* iap = ModuleManagerBase<IAPManager, IAPModule>::Initialize<DummyIAPModule>();
  EXPECT_FALSE(iap->Initialized());
  bool called = false;
  iap->Purchase(kCoins, [&](IAPProduct, IAPResult) { called = true; });
  iap->Restore([&](bool) { called = true; });
  iap->Debug_ConsumeAllProducts();
  EXPECT_FALSE(called);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(iap->GetMetadata(kCoins), IAPMetadata());

  // Each call hands out a new listener, so subscriptions through one are never raised.
  bool raised = false;
  // The subscription and the raise below each ask for a listener and get different objects, so the
  // handler is never reached.
  iap->Listener()->OnPurchased.Subscribe([&](IAPProduct, IAPResult) { raised = true; });
  iap->Listener()->InvokePurchased(kCoins, IAPResult::Succeed);
  EXPECT_FALSE(raised);
  // Both shared pointers live until the whole check is done, so two separate listeners cannot
  // happen to share an address.
  EXPECT_NE(iap->Listener(), iap->Listener());
}

TEST(IAPListener, RaisesOnlyWhatWasSubscribed) {
  IAPListener listener;
  listener.InvokeInitialized();  // nobody listens: nothing happens
  Lines heard;
  listener.OnFailedToInitialize.Subscribe([&](const std::string& e) { heard.push_back(e); });
  // The token is what Unsubscribe needs later. Of the three InvokeInitialized calls, the first
  // comes before this subscription and the last after its removal, so "ready" is heard once.
  const auto token = listener.OnInitialized.Subscribe([&] { heard.push_back("ready"); });
  listener.InvokeInitialized();
  listener.InvokeFailedToInitialize("no store");
  listener.OnInitialized.Unsubscribe(token);
  listener.InvokeInitialized();
  EXPECT_EQ(heard, (Lines{"ready", "no store"}));
}

// The two directions fail differently: an unknown identifier gives None, while a product without
// an identifier throws out_of_range. Matching respects case. The table outlives a test, hence the
// reset at both ends.
TEST(IAPProductIdConverter, LooksIdentifiersUpBothWays) {
  ResetKitForTests();
  EXPECT_EQ(IAPProductIdConverter::ToIAPProduct("anything"), IAPProduct::None);
  EXPECT_EQ(IAPProductIdConverter::ToIAPProduct(""), IAPProduct::None);
  EXPECT_THROW(IAPProductIdConverter::ToProductIdString(kCoins), std::out_of_range);

  IAPProductIdConverter::SetProductId(kCoins, "com.example.coins");
  EXPECT_EQ(IAPProductIdConverter::ToProductIdString(kCoins), "com.example.coins");
  EXPECT_EQ(IAPProductIdConverter::ToIAPProduct("com.example.coins"), kCoins);
  EXPECT_EQ(IAPProductIdConverter::ToIAPProduct("COM.EXAMPLE.COINS"), IAPProduct::None);
  ResetKitForTests();
  EXPECT_EQ(IAPProductIdConverter::ToIAPProduct("com.example.coins"), IAPProduct::None);
}

}  // namespace
