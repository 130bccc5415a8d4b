package com.applovin.mediation;

/** Test double: the listener of a rewarded ad. */
public interface MaxRewardedAdListener extends MaxAdListener {
  void onRewardedVideoStarted(MaxAd ad);

  void onRewardedVideoCompleted(MaxAd ad);

  void onUserRewarded(MaxAd ad, MaxReward reward);
}
