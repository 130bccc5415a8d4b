package com.applovin.mediation;

/** Test double: the reward of a rewarded ad. */
public interface MaxReward {
  String getLabel();

  int getAmount();
}
