package com.applovin.mediation.ads;

import android.app.Activity;
import com.applovin.mediation.MaxAdListener;
import testsupport.Calls;

/**
 * What the interstitial and rewarded doubles share: loadAd and showAd are counted; isReady is
 * true from fireAdLoaded until the ad is displayed or fails to display. The fire methods call
 * the listener on the calling thread; they throw when no listener is set.
 */
abstract class FullscreenAd {
  private final String adUnitId;
  private final Activity activity;
  protected volatile MaxAdListener listener;
  private volatile boolean ready = false;
  private volatile int loadCount = 0;
  private volatile int showCount = 0;

  FullscreenAd(String adUnitId, Activity activity) {
    this.adUnitId = adUnitId;
    this.activity = activity;
  }

  public void loadAd() {
    Calls.on(this, "loadAd");
    ++loadCount;
  }

  public void showAd() {
    Calls.on(this, "showAd");
    ++showCount;
  }

  public boolean isReady() {
    Calls.on(this, "isReady");
    return ready;
  }

  // Test side (not recorded).

  public String adUnitId() { return adUnitId; }

  public Activity activity() { return activity; }

  public MaxAdListener listener() { return listener; }

  public boolean ready() { return ready; }

  public void setReadyForTest(boolean ready) { this.ready = ready; }

  public int loadCount() { return loadCount; }

  public int showCount() { return showCount; }

  public void fireAdLoaded() {
    final MaxAdListener l = FiredValues.require(listener, adUnitId);
    ready = true;
    l.onAdLoaded(new FiredValues.Ad(adUnitId));
  }

  public void fireAdLoadFailed(int errorCode) {
    FiredValues.require(listener, adUnitId)
        .onAdLoadFailed(adUnitId, new FiredValues.Error(errorCode, "load failed"));
  }

  public void fireAdDisplayed() {
    final MaxAdListener l = FiredValues.require(listener, adUnitId);
    ready = false;
    l.onAdDisplayed(new FiredValues.Ad(adUnitId));
  }

  public void fireAdHidden() {
    FiredValues.require(listener, adUnitId).onAdHidden(new FiredValues.Ad(adUnitId));
  }

  public void fireAdClicked() {
    FiredValues.require(listener, adUnitId).onAdClicked(new FiredValues.Ad(adUnitId));
  }

  public void fireAdDisplayFailed(int errorCode) {
    final MaxAdListener l = FiredValues.require(listener, adUnitId);
    ready = false;
    l.onAdDisplayFailed(
        new FiredValues.Ad(adUnitId), new FiredValues.Error(errorCode, "display failed"));
  }
}
