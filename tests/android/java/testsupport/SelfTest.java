package testsupport;

import android.app.Activity;
import android.graphics.Color;
import android.os.Bundle;
import android.os.Handler;
import android.os.Looper;
import android.view.Gravity;
import android.view.View;
import android.view.ViewGroup;
import android.widget.FrameLayout;
import com.adjust.sdk.Adjust;
import com.applovin.mediation.MaxAd;
import com.applovin.mediation.MaxAdListener;
import com.applovin.mediation.MaxError;
import com.applovin.mediation.ads.MaxInterstitialAd;
import com.applovin.sdk.AppLovinSdk;
import com.applovin.sdk.AppLovinSdkConfiguration;
import com.applovin.sdk.AppLovinVariableService;
import com.google.firebase.analytics.FirebaseAnalytics;
import com.google.firebase.remoteconfig.FirebaseRemoteConfig;
import com.velunor.kit.adjust.AdjustActivity;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicReference;

/**
 * A Java-only check that the doubles work together: the call log's format and threads, the UI
 * thread and its drain, the clock's delayed posts, view trees and touches, SDK callbacks fired
 * from a chosen thread, tasks, and Reset. Exits with 1 and names each failed check.
 */
public final class SelfTest {
  private static final List<String> failures = new ArrayList<>();

  private SelfTest() {}

  public static void main(String[] args) {
    run("call log renders arguments plainly", SelfTest::callLog);
    run("UI thread runs posts in order and drains", SelfTest::uiThread);
    run("UI thread failure surfaces at drain", SelfTest::uiFailure);
    run("clock runs delayed posts when due, chains included", SelfTest::clock);
    run("banner tree, gravity, colour and touches", SelfTest::bannerTree);
    run("interstitial callbacks on a chosen thread", SelfTest::interstitial);
    run("SDK initialisation and consent dialog", SelfTest::sdkAndConsent);
    run("variable service", SelfTest::variables);
    run("remote config tasks and defaults", SelfTest::remoteConfig);
    run("analytics keeps events and switch", SelfTest::analytics);
    run("Adjust attribution reaches registered listeners", SelfTest::adjust);
    run("Reset clears state", SelfTest::reset);
    if (failures.isEmpty()) {
      System.out.println("SelfTest: all checks passed");
      System.exit(0);
    }
    for (final String f : failures) System.out.println("FAILED: " + f);
    System.exit(1);
  }

  private static void run(String name, Runnable check) {
    Reset.all();
    try {
      check.run();
      System.out.println("ok   " + name);
    } catch (Throwable t) {
      failures.add(name + ": " + t);
      System.out.println("FAIL " + name + ": " + t);
    }
  }

  private static void expect(boolean condition, String what) {
    if (!condition) throw new AssertionError(what);
  }

  private static void expectEq(Object expected, Object actual, String what) {
    if (expected == null ? actual != null : !expected.equals(actual)) {
      throw new AssertionError(what + ": expected <" + expected + "> but was <" + actual + ">");
    }
  }

  private static void callLog() {
    final int argb = Color.valueOf(1.0f, 0.5f, 0.0f, 2.0f).toArgb();
    expectEq(0xFFFF8000, argb, "toArgb rounds and clamps");
    final Bundle b = new Bundle();
    b.putString("level", "3");
    b.putDouble("time", 0.0);
    b.putInt("quantity", 1);
    final View.OnTouchListener touch = (v, e) -> true;
    new View(Activity.current).setOnTouchListener(touch);
    new FrameLayout.LayoutParams(-1, -2, 81).setMargins(20, 40, 0, 0);
    final List<Calls.Entry> entries = Calls.entries();
    expectEq(List.of("Color.valueOf(1.0, 0.5, 0.0, 2.0)", "Color.toArgb()", "new Bundle()",
                 "Bundle.putString(\"level\", \"3\")", "Bundle.putDouble(\"time\", 0.0)",
                 "Bundle.putInt(\"quantity\", 1)", "new View(Activity)",
                 "View.setOnTouchListener(View.OnTouchListener)",
                 "new FrameLayout.LayoutParams(-1, -2, 81)",
                 "FrameLayout.LayoutParams.setMargins(20, 40, 0, 0)"),
        Calls.take(), "texts");
    expectEq("main", entries.get(0).thread(), "thread of a call from main");
    expectEq("{level:String=\"3\", time:Double=0.0, quantity:Integer=1}", b.describe(), "bundle");
    expect(Calls.take().isEmpty(), "take clears");
    Bundle.of(Map.of("k", "v")).keySet();
    expectEq("Bundle.keySet()\n", Calls.takeText(), "SDK-made bundles are not recorded as new");
  }

  private static void uiThread() {
    final List<String> order = new ArrayList<>();
    final Activity a = Activity.current;
    a.runOnUiThread(() -> {
      order.add("first:" + Thread.currentThread().getName());
      // A post from the UI thread to itself runs at once, as on Android.
      a.runOnUiThread(() -> order.add("nested"));
      new Handler(Looper.getMainLooper()).post(() -> order.add("posted"));
    });
    a.runOnUiThread(() -> order.add("second"));
    Activity.drainUiThread();
    expectEq(List.of("first:UI", "nested", "second", "posted"), order, "order");
    expectEq("main", Calls.threadOf("Activity.runOnUiThread"), "first post's thread");
    final long onUi =
        Calls.entries()
            .stream()
            .filter(e -> e.text().startsWith("Activity.runOnUiThread") && e.thread().equals("UI"))
            .count();
    expectEq(1L, onUi, "the nested post is recorded on the UI thread");
  }

  private static void uiFailure() {
    Activity.current.runOnUiThread(() -> { throw new IllegalStateException("boom"); });
    boolean thrown = false;
    try {
      Activity.drainUiThread();
    } catch (RuntimeException e) {
      thrown = e.getMessage().contains("boom");
    }
    expect(thrown, "drain rethrows the failure");
    expectEq("", Activity.drainUiThreadReport(), "a failure is reported once only");
    Activity.current.runOnUiThread(() -> { throw new IllegalArgumentException("bad"); });
    expect(Activity.drainUiThreadReport().contains("bad"), "the report names the failure");
  }

  private static void clock() {
    final List<String> ran = new ArrayList<>();
    final Handler h = new Handler(Looper.getMainLooper());
    final Runnable[] poll = new Runnable[1];
    poll[0] = () -> {
      ran.add(Clock.now() + "@" + Thread.currentThread().getName());
      if (ran.size() < 3) new Handler(Looper.getMainLooper()).postDelayed(poll[0], 1000);
    };
    h.postDelayed(poll[0], 200);
    Clock.advance(199);
    expect(ran.isEmpty(), "not due at 199 ms");
    expectEq(1L, Clock.nextDelay(), "next due in 1 ms");
    Clock.advance(1);
    expectEq(List.of("200@UI"), ran, "first poll at 200 ms on the UI thread");
    Clock.advance(5000);
    expectEq(List.of("200@UI", "1200@UI", "2200@UI"), ran, "chained polls within one step");
    expectEq(5200L, Clock.now(), "time after the step");
    expectEq(0, Clock.pendingCount(), "nothing pending");
  }

  private static void bannerTree() {
    final Activity a = Activity.current;
    final FrameLayout strip = new FrameLayout(a);
    strip.setBackgroundColor(Color.WHITE);
    strip.setVisibility(View.GONE);
    strip.setOnTouchListener((v, e) -> true);
    final FrameLayout container = new FrameLayout(a);
    final View ad = new View(a);
    container.addView(strip);
    container.addView(ad);
    final int gravity = Gravity.BOTTOM | Gravity.CENTER_HORIZONTAL;
    expectEq(81, gravity, "BOTTOM|CENTER_HORIZONTAL");
    expectEq(49, Gravity.TOP | Gravity.CENTER_HORIZONTAL, "TOP|CENTER_HORIZONTAL");
    a.addContentView(container,
        new FrameLayout.LayoutParams(
            ViewGroup.LayoutParams.MATCH_PARENT, ViewGroup.LayoutParams.WRAP_CONTENT, gravity));
    expectEq(1, a.contentViews().size(), "one content view");
    final FrameLayout.LayoutParams lp = (FrameLayout.LayoutParams) a.contentViews().get(0).params();
    expectEq(81, lp.gravity, "gravity kept");
    expectEq(List.of(strip, ad), container.children(), "strip below the ad");
    expect(ad.getParent() == container, "parent");
    expect(!strip.touch(1, 1), "a GONE strip takes no touch");
    strip.setVisibility(View.VISIBLE);
    expect(strip.touch(1, 1), "a visible strip consumes the touch");
    expectEq(Color.WHITE, strip.backgroundColor(), "white strip");
    boolean refused = false;
    try {
      new FrameLayout(a).addView(strip);
    } catch (IllegalStateException e) {
      refused = true;
    }
    expect(refused, "a child with a parent is refused");
    a.resources().setScreen(3.0f, 1440, 2560, 600);
    expectEq(3.0f, a.getResources().getDisplayMetrics().density, "density");
    expectEq(600, a.getApplicationContext().getResources().getConfiguration().smallestScreenWidthDp,
        "smallest width");
  }

  private static void interstitial() {
    final AtomicReference<String> seen = new AtomicReference<>("");
    final MaxInterstitialAd ad = new MaxInterstitialAd("inter-1", Activity.current);
    ad.setListener(new MaxAdListener() {
      @Override
      public void onAdLoaded(MaxAd a) {
        seen.set(seen.get() + "loaded@" + Thread.currentThread().getName() + ";");
      }

      @Override
      public void onAdLoadFailed(String id, MaxError e) {}

      @Override
      public void onAdDisplayed(MaxAd a) {}

      @Override
      public void onAdHidden(MaxAd a) {
        seen.set(seen.get() + "hidden@" + Thread.currentThread().getName() + ";");
      }

      @Override
      public void onAdClicked(MaxAd a) {}

      @Override
      public void onAdDisplayFailed(MaxAd a, MaxError e) {
        seen.set(seen.get() + "failed" + e.getCode() + ";");
      }
    });
    expect(!ad.isReady(), "not ready before loading");
    Threads.runOn("sdk", ad::fireAdLoaded);
    expect(ad.isReady(), "ready once loaded");
    Threads.invoke("sdk-2", ad, "fireAdHidden");
    Threads.invoke("sdk", ad, "fireAdDisplayFailed", -23);
    expectEq("loaded@sdk;hidden@sdk-2;failed-23;", seen.get(), "callbacks and threads");
    expect(!ad.isReady(), "a failed display uses the ad up");
    expect(MaxInterstitialAd.forAdUnit("inter-1") == ad, "found by ad unit");
    expectEq("new MaxInterstitialAd(\"inter-1\", Activity)", Calls.take().get(0), "ctor record");
    boolean thrown = false;
    try {
      Threads.runOn("sdk", () -> new MaxInterstitialAd("x", null).fireAdHidden());
    } catch (IllegalStateException e) {
      thrown = true;
    }
    expect(thrown, "firing without a listener throws into the caller");
  }

  private static void sdkAndConsent() {
    final AppLovinSdk sdk = AppLovinSdk.getInstance(Activity.current);
    expect(sdk == AppLovinSdk.getInstance(Activity.current), "one instance");
    final AtomicReference<String> state = new AtomicReference<>();
    sdk.setMediationProvider(com.applovin.sdk.AppLovinMediationProvider.MAX);
    sdk.initializeSdk(c
        -> state.set(c.getConsentDialogState().ordinal() + "@" + Thread.currentThread().getName()));
    Threads.invoke("applovin", sdk, "fireSdkInitialized", "APPLIES");
    expectEq(AppLovinSdkConfiguration.ConsentDialogState.APPLIES.ordinal() + "@applovin",
        state.get(), "state ordinal and thread");
    final int[] dismissed = {0};
    sdk.getUserService().showConsentDialog(Activity.current, () -> ++dismissed[0]);
    expect(sdk.userService().isConsentDialogShowing(), "dialog showing");
    sdk.userService().fireConsentDialogDismissed(true);
    expect(
        com.applovin.sdk.AppLovinPrivacySettings.hasUserConsent(Activity.current), "answer stored");
    expectEq(1, dismissed[0], "dismissed once");
  }

  private static void variables() {
    final AppLovinVariableService service =
        AppLovinSdk.getInstance(Activity.current).getVariableService();
    service.setVariable("flag", "TRUE");
    service.setVariable("count", "12");
    expect(service.getBoolean("flag", false), "bool variable");
    expectEq("fallback", service.getString("missing", "fallback"), "default for absent key");
    final List<String> keys = new ArrayList<>();
    service.setOnVariablesUpdateListener(b -> {
      for (final Object k : b.keySet().toArray()) keys.add((String) k);
    });
    service.loadVariables();
    Threads.invoke("vars", service, "fireVariablesUpdate");
    expectEq(List.of("flag", "count"), keys, "keys of the update");
  }

  private static void remoteConfig() {
    final FirebaseRemoteConfig rc = FirebaseRemoteConfig.getInstance();
    final Map<String, Object> defaults = new HashMap<>();
    defaults.put("seven", 7L);
    defaults.put("half", "0.5");
    defaults.put("ab_pattern2", "");
    rc.setDefaults(defaults);
    expectEq("java.lang.Long:7", rc.describeDefault("seven"), "default kept with its class");
    final List<String> results = new ArrayList<>();
    rc.fetch(86400).addOnCompleteListener(
        t -> results.add("fetch " + t.isSuccessful() + "@" + Thread.currentThread().getName()));
    Threads.invoke("firebase", rc, "completeFetch", false);
    rc.setFetchedValue("ab_pattern2", "B");
    rc.setFetchedValue("big", "4294967297");
    rc.fetch(86400).addOnCompleteListener(t -> results.add("fetch " + t.isSuccessful()));
    rc.completeFetch(true);
    final com.google.android.gms.tasks.Task<Boolean> activation = rc.activate();
    expect(!activation.isComplete(), "activation pending");
    expectEq("", rc.getString("ab_pattern2"), "default before activation");
    rc.completeActivate(true);
    expect(activation.isComplete() && activation.isSuccessful(), "activation done");
    expectEq(List.of("fetch false@firebase", "fetch true"), results, "fetch results");
    expectEq("B", rc.getString("ab_pattern2"), "activated value");
    expectEq(4294967297L, rc.getLong("big"), "long value");
    expectEq(7L, rc.getLong("seven"), "default long");
    expectEq(0.5, rc.getDouble("half"), "double from text");
    expectEq(2, rc.fetchCount(), "two fetches");
    expectEq(2, Calls.count("Task.isComplete"), "polls counted");
  }

  private static void analytics() {
    final FirebaseAnalytics fa = FirebaseAnalytics.getInstance(Activity.current);
    fa.setAnalyticsCollectionEnabled(false);
    final Bundle b = new Bundle();
    b.putString("ad_type", "Interstitial");
    fa.logEvent("ad_impression", b);
    fa.logEvent("ad_impression_inter", new Bundle());
    fa.setUserProperty("install_source", "organic");
    expectEq("ad_impression {ad_type:String=\"Interstitial\"}\nad_impression_inter {}\n",
        fa.describeEvents(), "events");
    expectEq(Boolean.FALSE, fa.collectionEnabled(), "collection off");
    expectEq("organic", fa.userProperty("install_source"), "user property");
  }

  private static void adjust() {
    expect(Adjust.config() != null, "Adjust started by the reset");
    final List<String> seen = new ArrayList<>();
    AdjustActivity.registerOnAttributionChangedListener(
        n -> seen.add(n + "@" + Thread.currentThread().getName()));
    Adjust.setEnabled(false);
    expect(!Adjust.enabled(), "tracking off");
    Threads.invokeStatic("adjust", "com.adjust.sdk.Adjust", "fireAttributionChanged", "Organic");
    expectEq(List.of("Organic@adjust"), seen, "network reaches the kit listener");
    expectEq(List.of("AdjustActivity.registerOnAttributionChangedListener("
                     + "AdjustAttributionChangedListener)",
                 "Adjust.setEnabled(false)"),
        Calls.take(), "records");
  }

  private static void reset() {
    final Activity before = Activity.current;
    new MaxInterstitialAd("inter-1", before);
    AdjustActivity.registerOnAttributionChangedListener(n -> {});
    new Handler(Looper.getMainLooper()).postDelayed(() -> {}, 10);
    Clock.advance(5);
    FirebaseAnalytics.getInstance(before).setUserId("u");
    Reset.all();
    expect(Activity.current != before, "new activity");
    expect(com.railsketch.engine.GamePlayer.currentActivity == Activity.current, "player field");
    expect(MaxInterstitialAd.created().isEmpty(), "ads forgotten");
    expectEq(0, AdjustActivity.registeredCount(), "listeners forgotten");
    expectEq(0, Clock.pendingCount(), "posts dropped");
    expectEq(0L, Clock.now(), "clock at 0");
    expectEq(null, FirebaseAnalytics.instance().userId(), "analytics fresh");
    expect(Calls.entries().isEmpty(), "log empty");
  }
}
