package com.applovin.mediation.ads;

import android.app.Activity;
import com.applovin.mediation.MaxAdListener;
import com.applovin.mediation.MaxRewardedAdListener;
import java.util.LinkedHashMap;
import java.util.Map;
import testsupport.Calls;

/**
 * Test double of a rewarded ad: getInstance gives one instance per ad unit id (until
 * Reset.all()). Loading, readiness and the common fire methods as in FullscreenAd, plus the
 * rewarded video's own callbacks. Not modelled: placements, extra parameters, revenue.
 */
public class MaxRewardedAd extends FullscreenAd {
  private static final Map<String, MaxRewardedAd> instances = new LinkedHashMap<>();

  private MaxRewardedAd(String adUnitId, Activity activity) { super(adUnitId, activity); }

  public static MaxRewardedAd getInstance(String adUnitId, Activity activity) {
    Calls.call("MaxRewardedAd", "getInstance", adUnitId, activity);
    synchronized (instances) {
      return instances.computeIfAbsent(adUnitId, id -> new MaxRewardedAd(id, activity));
    }
  }

  public void setListener(MaxRewardedAdListener listener) {
    Calls.on(this, "setListener", listener);
    this.listener = listener;
  }

  // Test side (not recorded).

  /** The instance of `adUnitId`, or null when getInstance has not made one. */
  public static MaxRewardedAd forAdUnit(String adUnitId) {
    synchronized (instances) { return instances.get(adUnitId); }
  }

  public static void reset() {
    synchronized (instances) { instances.clear(); }
  }

  public void fireRewardedVideoStarted() {
    rewardedListener().onRewardedVideoStarted(new FiredValues.Ad(adUnitId()));
  }

  public void fireRewardedVideoCompleted() {
    rewardedListener().onRewardedVideoCompleted(new FiredValues.Ad(adUnitId()));
  }

  public void fireUserRewarded(String label, int amount) {
    rewardedListener().onUserRewarded(
        new FiredValues.Ad(adUnitId()), new FiredValues.Reward(label, amount));
  }

  private MaxRewardedAdListener rewardedListener() {
    final MaxAdListener l = FiredValues.require(listener, adUnitId());
    return (MaxRewardedAdListener) l;
  }
}
