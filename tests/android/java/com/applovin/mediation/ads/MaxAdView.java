package com.applovin.mediation.ads;

import android.content.Context;
import android.widget.FrameLayout;
import com.applovin.mediation.MaxAdViewAdListener;
import java.util.ArrayList;
import java.util.List;
import testsupport.Calls;

/**
 * Test double of a banner ad view: a view (a FrameLayout here) that counts loads and keeps
 * whether it auto-refreshes (on at first, as the SDK starts it). Every instance is kept until
 * Reset.all(). The fire methods call the listener on the calling thread and throw when none is
 * set. Not modelled: ad formats, placements, extra parameters, revenue.
 */
public class MaxAdView extends FrameLayout {
  private static final List<MaxAdView> created = new ArrayList<>();

  private final String adUnitId;
  private volatile MaxAdViewAdListener listener;
  private volatile boolean autoRefresh = true;
  private volatile int loadCount = 0;

  public MaxAdView(String adUnitId, Context context) {
    super(context);
    this.adUnitId = adUnitId;
    Calls.created(this, adUnitId, context);
    synchronized (created) { created.add(this); }
  }

  public void setListener(MaxAdViewAdListener listener) {
    Calls.on(this, "setListener", listener);
    this.listener = listener;
  }

  public void loadAd() {
    Calls.on(this, "loadAd");
    ++loadCount;
  }

  public void startAutoRefresh() {
    Calls.on(this, "startAutoRefresh");
    autoRefresh = true;
  }

  public void stopAutoRefresh() {
    Calls.on(this, "stopAutoRefresh");
    autoRefresh = false;
  }

  // Test side (not recorded).

  public static List<MaxAdView> created() {
    synchronized (created) { return new ArrayList<>(created); }
  }

  /** The last instance made for `adUnitId`, or null. */
  public static MaxAdView forAdUnit(String adUnitId) {
    synchronized (created) {
      for (int i = created.size() - 1; i >= 0; --i) {
        if (created.get(i).adUnitId.equals(adUnitId)) return created.get(i);
      }
    }
    return null;
  }

  public static void reset() {
    synchronized (created) { created.clear(); }
  }

  public String adUnitId() { return adUnitId; }

  public MaxAdViewAdListener listener() { return listener; }

  public boolean autoRefresh() { return autoRefresh; }

  public int loadCount() { return loadCount; }

  public void fireAdLoaded() { require().onAdLoaded(new FiredValues.Ad(adUnitId)); }

  public void fireAdLoadFailed(int errorCode) {
    require().onAdLoadFailed(adUnitId, new FiredValues.Error(errorCode, "load failed"));
  }

  public void fireAdDisplayed() { require().onAdDisplayed(new FiredValues.Ad(adUnitId)); }

  public void fireAdHidden() { require().onAdHidden(new FiredValues.Ad(adUnitId)); }

  public void fireAdClicked() { require().onAdClicked(new FiredValues.Ad(adUnitId)); }

  public void fireAdDisplayFailed(int errorCode) {
    require().onAdDisplayFailed(
        new FiredValues.Ad(adUnitId), new FiredValues.Error(errorCode, "display failed"));
  }

  public void fireAdExpanded() { require().onAdExpanded(new FiredValues.Ad(adUnitId)); }

  public void fireAdCollapsed() { require().onAdCollapsed(new FiredValues.Ad(adUnitId)); }

  private MaxAdViewAdListener require() { return FiredValues.require(listener, adUnitId); }
}
