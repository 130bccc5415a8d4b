package testsupport;

import android.app.Activity;
import com.adjust.sdk.Adjust;
import com.applovin.mediation.ads.MaxAdView;
import com.applovin.mediation.ads.MaxInterstitialAd;
import com.applovin.mediation.ads.MaxRewardedAd;
import com.applovin.sdk.AppLovinPrivacySettings;
import com.applovin.sdk.AppLovinSdk;
import com.google.firebase.analytics.FirebaseAnalytics;
import com.google.firebase.remoteconfig.FirebaseRemoteConfig;
import com.velunor.kit.adjust.AdjustActivity;

/**
 * Returns every double to its start: lets the UI thread finish what is queued (dropping any
 * failure), drops pending delayed posts and sets the clock to 0, forgets every SDK instance, ad,
 * listener and switch, installs a new current activity (default screen) and starts Adjust for
 * it as the game's launch does, then clears the call log. Call it first in every test, from a
 * thread other than the UI thread.
 */
public final class Reset {
  private Reset() {}

  public static void all() {
    UiThread.drainQuietly();
    Clock.reset();
    AppLovinSdk.reset();
    AppLovinPrivacySettings.reset();
    MaxAdView.reset();
    MaxInterstitialAd.reset();
    MaxRewardedAd.reset();
    FirebaseAnalytics.reset();
    FirebaseRemoteConfig.reset();
    Adjust.reset();
    AdjustActivity.reset();
    Activity.setCurrent(new Activity());
    AdjustActivity.startAdjust(Activity.current);
    Calls.clear();
  }
}
