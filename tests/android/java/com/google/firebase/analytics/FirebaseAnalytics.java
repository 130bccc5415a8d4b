package com.google.firebase.analytics;

import android.content.Context;
import android.os.Bundle;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import testsupport.Calls;

/**
 * Test double of the analytics SDK: one shared instance (until Reset.all()) that keeps the
 * events logged (name and bundle, in order, whatever the collection switch), the user
 * properties, the user id and the last collection switch (null until set). Not modelled:
 * uploading, consent modes, sessions.
 */
public final class FirebaseAnalytics {
  /** One logged event. */
  public record Event(String name, Bundle params) {
    /** "name {k:Kind=v, ...}", the bundle as Bundle.describe() gives it. */
    public String describe() { return name + " " + (params == null ? "null" : params.describe()); }
  }

  private static FirebaseAnalytics instance;

  private final List<Event> events = new ArrayList<>();
  private final Map<String, String> userProperties = new LinkedHashMap<>();
  private volatile String userId;
  private volatile Boolean collectionEnabled;

  private FirebaseAnalytics() {}

  public static FirebaseAnalytics getInstance(Context context) {
    Calls.call("FirebaseAnalytics", "getInstance", context);
    return instance();
  }

  public void logEvent(String name, Bundle params) {
    Calls.on(this, "logEvent", name, params);
    synchronized (events) { events.add(new Event(name, params)); }
  }

  public void setUserProperty(String name, String value) {
    Calls.on(this, "setUserProperty", name, value);
    synchronized (userProperties) { userProperties.put(name, value); }
  }

  public void setUserId(String id) {
    Calls.on(this, "setUserId", id);
    userId = id;
  }

  public void setAnalyticsCollectionEnabled(boolean enabled) {
    Calls.on(this, "setAnalyticsCollectionEnabled", enabled);
    collectionEnabled = enabled;
  }

  // Test side (not recorded).

  public static synchronized FirebaseAnalytics instance() {
    if (instance == null) instance = new FirebaseAnalytics();
    return instance;
  }

  public static synchronized void reset() { instance = null; }

  public List<Event> events() {
    synchronized (events) { return new ArrayList<>(events); }
  }

  /** The events one a line, as Event.describe() gives them. */
  public String describeEvents() {
    final StringBuilder out = new StringBuilder();
    for (final Event e : events()) out.append(e.describe()).append('\n');
    return out.toString();
  }

  public Map<String, String> userProperties() {
    synchronized (userProperties) { return new LinkedHashMap<>(userProperties); }
  }

  public String userProperty(String name) {
    synchronized (userProperties) { return userProperties.get(name); }
  }

  public String userId() { return userId; }

  public Boolean collectionEnabled() { return collectionEnabled; }
}
