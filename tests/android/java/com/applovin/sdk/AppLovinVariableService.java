package com.applovin.sdk;

import android.os.Bundle;
import java.util.LinkedHashMap;
import java.util.Map;
import testsupport.Calls;

/**
 * Test double of the variable service: variables are text set by the test; getBoolean and
 * getString answer from them, with the caller's default for an absent key ("true"/"false" in
 * any letter case for booleans, the default for other text). fireVariablesUpdate hands the
 * listener a bundle of the variables' keys.
 */
public class AppLovinVariableService {
  /** Told when variables have been loaded or changed. */
  public interface OnVariablesUpdateListener {
    void onVariablesUpdate(Bundle variables);
  }

  private final Map<String, String> variables = new LinkedHashMap<>();
  private volatile OnVariablesUpdateListener listener;
  private volatile int loadCount = 0;

  AppLovinVariableService() {}

  public void setOnVariablesUpdateListener(OnVariablesUpdateListener listener) {
    Calls.on(this, "setOnVariablesUpdateListener", listener);
    this.listener = listener;
  }

  public void loadVariables() {
    Calls.on(this, "loadVariables");
    ++loadCount;
  }

  public boolean getBoolean(String key, boolean defaultValue) {
    Calls.on(this, "getBoolean", key, defaultValue);
    final String text = variable(key);
    if (text == null) return defaultValue;
    if (text.equalsIgnoreCase("true")) return true;
    if (text.equalsIgnoreCase("false")) return false;
    return defaultValue;
  }

  public String getString(String key, String defaultValue) {
    Calls.on(this, "getString", key, defaultValue);
    final String text = variable(key);
    return text == null ? defaultValue : text;
  }

  // Test side (not recorded).

  public void setVariable(String key, String value) {
    synchronized (variables) { variables.put(key, value); }
  }

  public OnVariablesUpdateListener listener() { return listener; }

  public int loadCount() { return loadCount; }

  /** Calls onVariablesUpdate on the calling thread with the variables as a bundle. */
  public void fireVariablesUpdate() {
    final OnVariablesUpdateListener l = listener;
    if (l == null) throw new IllegalStateException("no variables update listener is set");
    final Map<String, String> copy;
    synchronized (variables) { copy = new LinkedHashMap<>(variables); }
    l.onVariablesUpdate(Bundle.of(copy));
  }

  private String variable(String key) {
    synchronized (variables) { return variables.get(key); }
  }
}
