package com.applovin.sdk;

/** Test double: the configuration handed to onSdkInitialized; only its consent dialog state. */
public class AppLovinSdkConfiguration {
  /** Whether the consent dialog applies to the user (the user is in a GDPR region). */
  public enum ConsentDialogState { UNKNOWN, APPLIES, DOES_NOT_APPLY }

  private final ConsentDialogState consentDialogState;

  public AppLovinSdkConfiguration(ConsentDialogState consentDialogState) {
    this.consentDialogState = consentDialogState;
  }

  public ConsentDialogState getConsentDialogState() {
    testsupport.Calls.on(this, "getConsentDialogState");
    return consentDialogState;
  }
}
