package com.applovin.sdk;

/** Test double: the mediation provider names. */
public final class AppLovinMediationProvider {
  public static final String MAX = "max";

  private AppLovinMediationProvider() {}
}
