package com.adjust.sdk;

import android.content.Context;
import testsupport.Calls;

/** Test double of Adjust's start-up settings: app token, environment, attribution listener. */
public class AdjustConfig {
  public static final String ENVIRONMENT_SANDBOX = "sandbox";
  public static final String ENVIRONMENT_PRODUCTION = "production";

  private final Context context;
  private final String appToken;
  private final String environment;
  private volatile OnAttributionChangedListener onAttributionChangedListener;

  public AdjustConfig(Context context, String appToken, String environment) {
    Calls.created(this, context, appToken, environment);
    this.context = context;
    this.appToken = appToken;
    this.environment = environment;
  }

  public void setOnAttributionChangedListener(OnAttributionChangedListener listener) {
    Calls.on(this, "setOnAttributionChangedListener", listener);
    onAttributionChangedListener = listener;
  }

  // Test side (not recorded).

  public Context context() { return context; }

  public String appToken() { return appToken; }

  public String environment() { return environment; }

  public OnAttributionChangedListener onAttributionChangedListener() {
    return onAttributionChangedListener;
  }
}
