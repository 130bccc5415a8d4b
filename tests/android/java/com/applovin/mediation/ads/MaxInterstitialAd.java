package com.applovin.mediation.ads;

import android.app.Activity;
import com.applovin.mediation.MaxAdListener;
import java.util.ArrayList;
import java.util.List;
import testsupport.Calls;

/**
 * Test double of an interstitial ad (see FullscreenAd for loading, readiness and the fire
 * methods). Every instance is kept until Reset.all(), so a test can find the one the code
 * under test made. Not modelled: placements, extra parameters, revenue.
 */
public class MaxInterstitialAd extends FullscreenAd {
  private static final List<MaxInterstitialAd> created = new ArrayList<>();

  public MaxInterstitialAd(String adUnitId, Activity activity) {
    super(adUnitId, activity);
    Calls.created(this, adUnitId, activity);
    synchronized (created) { created.add(this); }
  }

  public void setListener(MaxAdListener listener) {
    Calls.on(this, "setListener", listener);
    this.listener = listener;
  }

  // Test side (not recorded).

  public static List<MaxInterstitialAd> created() {
    synchronized (created) { return new ArrayList<>(created); }
  }

  /** The last instance made for `adUnitId`, or null. */
  public static MaxInterstitialAd forAdUnit(String adUnitId) {
    synchronized (created) {
      for (int i = created.size() - 1; i >= 0; --i) {
        if (created.get(i).adUnitId().equals(adUnitId)) return created.get(i);
      }
    }
    return null;
  }

  public static void reset() {
    synchronized (created) { created.clear(); }
  }
}
