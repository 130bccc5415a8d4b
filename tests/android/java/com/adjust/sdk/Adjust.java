package com.adjust.sdk;

import testsupport.Calls;

/**
 * Test double of the Adjust SDK's static face: onCreate keeps the configuration (the SDK has
 * started), setEnabled keeps the tracking switch (enabled until set, as the SDK starts), and
 * fireAttributionChanged reports an attribution to the configuration's listener on the calling
 * thread. Not modelled: events, sessions, deep links, the network.
 */
public final class Adjust {
  private static volatile AdjustConfig config;
  private static volatile boolean enabled = true;
  private static volatile int setEnabledCount = 0;

  private Adjust() {}

  public static void onCreate(AdjustConfig adjustConfig) {
    Calls.call("Adjust", "onCreate", adjustConfig);
    config = adjustConfig;
  }

  public static void setEnabled(boolean enabled) {
    Calls.call("Adjust", "setEnabled", enabled);
    Adjust.enabled = enabled;
    ++setEnabledCount;
  }

  public static boolean isEnabled() {
    Calls.call("Adjust", "isEnabled");
    return enabled;
  }

  // Test side (not recorded).

  public static AdjustConfig config() { return config; }

  public static boolean enabled() { return enabled; }

  public static int setEnabledCount() { return setEnabledCount; }

  /** Adjust reports an attribution with this network; throws when the SDK is not started. */
  public static void fireAttributionChanged(String network) {
    final AdjustConfig c = config;
    if (c == null) throw new IllegalStateException("Adjust.onCreate has not been called");
    final OnAttributionChangedListener l = c.onAttributionChangedListener();
    if (l == null) return; // the SDK reports to nobody
    final AdjustAttribution attribution = new AdjustAttribution();
    attribution.network = network;
    attribution.trackerName = network + "::test";
    l.onAttributionChanged(attribution);
  }

  public static void reset() {
    config = null;
    enabled = true;
    setEnabledCount = 0;
  }
}
