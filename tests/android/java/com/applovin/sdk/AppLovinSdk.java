package com.applovin.sdk;

import android.content.Context;
import testsupport.Calls;

/**
 * Test double of the SDK: one instance per process (until Reset.all()), with one user service
 * and one variable service. initializeSdk keeps the listener; a test reports the end of the
 * initialisation with fireSdkInitialized on a thread of its choice.
 */
public final class AppLovinSdk {
  /** Told once when the SDK has initialised. */
  public interface SdkInitializationListener {
    void onSdkInitialized(AppLovinSdkConfiguration configuration);
  }

  private static AppLovinSdk instance;

  private final AppLovinUserService userService = new AppLovinUserService();
  private final AppLovinVariableService variableService = new AppLovinVariableService();
  private volatile String mediationProvider;
  private volatile SdkInitializationListener initListener;
  private volatile int initializeCount = 0;
  private volatile int debuggerShownCount = 0;

  private AppLovinSdk() {}

  public static AppLovinSdk getInstance(Context context) {
    Calls.call("AppLovinSdk", "getInstance", context);
    return instance();
  }

  public void setMediationProvider(String provider) {
    Calls.on(this, "setMediationProvider", provider);
    mediationProvider = provider;
  }

  public void initializeSdk(SdkInitializationListener listener) {
    Calls.on(this, "initializeSdk", listener);
    initListener = listener;
    ++initializeCount;
  }

  public AppLovinUserService getUserService() {
    Calls.on(this, "getUserService");
    return userService;
  }

  public AppLovinVariableService getVariableService() {
    Calls.on(this, "getVariableService");
    return variableService;
  }

  public void showMediationDebugger() {
    Calls.on(this, "showMediationDebugger");
    ++debuggerShownCount;
  }

  // Test side (not recorded).

  /** The instance, created on first use; not recorded, unlike getInstance. */
  public static synchronized AppLovinSdk instance() {
    if (instance == null) instance = new AppLovinSdk();
    return instance;
  }

  public static synchronized void reset() { instance = null; }

  public AppLovinUserService userService() { return userService; }

  public AppLovinVariableService variableService() { return variableService; }

  public String mediationProvider() { return mediationProvider; }

  public int initializeCount() { return initializeCount; }

  public int debuggerShownCount() { return debuggerShownCount; }

  /**
   * Ends the initialisation: calls onSdkInitialized on the calling thread with a configuration
   * of the given consent dialog state ("UNKNOWN", "APPLIES" or "DOES_NOT_APPLY").
   */
  public void fireSdkInitialized(String consentDialogState) {
    final SdkInitializationListener l = initListener;
    if (l == null) throw new IllegalStateException("initializeSdk has not been called");
    l.onSdkInitialized(new AppLovinSdkConfiguration(
        AppLovinSdkConfiguration.ConsentDialogState.valueOf(consentDialogState)));
  }
}
