package com.applovin.mediation;

/** Test double: the listener of a banner ad view. */
public interface MaxAdViewAdListener extends MaxAdListener {
  void onAdExpanded(MaxAd ad);

  void onAdCollapsed(MaxAd ad);
}
