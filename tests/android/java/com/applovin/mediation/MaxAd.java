package com.applovin.mediation;

/** Test double: the ad an SDK listener call is about. */
public interface MaxAd {
  String getAdUnitId();

  String getNetworkName();
}
