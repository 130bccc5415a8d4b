package com.applovin.mediation;

/** Test double: the listener of every MAX ad. */
public interface MaxAdListener {
  void onAdLoaded(MaxAd ad);

  void onAdLoadFailed(String adUnitId, MaxError error);

  void onAdDisplayed(MaxAd ad);

  void onAdHidden(MaxAd ad);

  void onAdClicked(MaxAd ad);

  void onAdDisplayFailed(MaxAd ad, MaxError error);
}
