package com.applovin.sdk;

import android.content.Context;
import testsupport.Calls;

/** Test double: the user's consent, one process-wide value (false until set). */
public final class AppLovinPrivacySettings {
  private static volatile boolean hasUserConsent = false;
  private static volatile boolean consentSet = false;

  private AppLovinPrivacySettings() {}

  public static void setHasUserConsent(boolean hasUserConsent, Context context) {
    Calls.call("AppLovinPrivacySettings", "setHasUserConsent", hasUserConsent, context);
    AppLovinPrivacySettings.hasUserConsent = hasUserConsent;
    consentSet = true;
  }

  public static boolean hasUserConsent(Context context) {
    Calls.call("AppLovinPrivacySettings", "hasUserConsent", context);
    return hasUserConsent;
  }

  // Test side (not recorded).

  /** The user's answer as a dialog would leave it. */
  public static void setConsentForTest(boolean consent) { hasUserConsent = consent; }

  public static boolean consent() { return hasUserConsent; }

  /** Whether setHasUserConsent has been called since the last reset. */
  public static boolean consentSetByApp() { return consentSet; }

  public static void reset() {
    hasUserConsent = false;
    consentSet = false;
  }
}
