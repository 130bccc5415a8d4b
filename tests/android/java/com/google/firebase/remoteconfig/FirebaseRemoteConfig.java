package com.google.firebase.remoteconfig;

import com.google.android.gms.tasks.Task;
import com.google.android.gms.tasks.TaskCompletionSource;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Pattern;
import testsupport.Calls;

/**
 * Test double of Remote Config: one shared instance (until Reset.all()). setDefaults keeps the
 * map as given (so a test sees each value's Java class). fetch and activate return pending
 * tasks that the test completes (completeFetch / completeActivate, on a thread of its choice);
 * a successful activation makes the values set with setFetchedValue active. Getters read the
 * active value, else the default, as text converted like the SDK does (booleans: true for 1,
 * true, t, yes, y, on in any case); a key with neither, or text that does not convert, gives the
 * kind's zero (false, 0, "" for strings). Not modelled: throttling, caching,
 * fetch intervals beyond recording them, real-time updates.
 */
public final class FirebaseRemoteConfig {
  private static final Pattern TRUE =
      Pattern.compile("^(1|true|t|yes|y|on)$", Pattern.CASE_INSENSITIVE);
  private static FirebaseRemoteConfig instance;

  private final Map<String, Object> defaults = new LinkedHashMap<>();
  private final Map<String, String> fetched = new LinkedHashMap<>();
  private final Map<String, String> active = new LinkedHashMap<>();
  private final List<TaskCompletionSource<Void>> fetches = new ArrayList<>();
  private final List<Long> fetchIntervals = new ArrayList<>();
  private final List<TaskCompletionSource<Boolean>> activations = new ArrayList<>();
  private int setDefaultsCount = 0;

  private FirebaseRemoteConfig() {}

  public static FirebaseRemoteConfig getInstance() {
    Calls.call("FirebaseRemoteConfig", "getInstance");
    return instance();
  }

  public void setDefaults(Map<String, Object> defaults) {
    Calls.on(this, "setDefaults", defaults);
    synchronized (this) {
      this.defaults.clear();
      this.defaults.putAll(defaults);
      ++setDefaultsCount;
    }
  }

  public Task<Void> fetch(long minimumFetchIntervalInSeconds) {
    Calls.on(this, "fetch", minimumFetchIntervalInSeconds);
    final TaskCompletionSource<Void> source = new TaskCompletionSource<>();
    synchronized (this) {
      fetches.add(source);
      fetchIntervals.add(minimumFetchIntervalInSeconds);
    }
    return source.getTask();
  }

  public Task<Boolean> activate() {
    Calls.on(this, "activate");
    final TaskCompletionSource<Boolean> source = new TaskCompletionSource<>();
    synchronized (this) { activations.add(source); }
    return source.getTask();
  }

  public long getLong(String key) {
    Calls.on(this, "getLong", key);
    final String text = text(key);
    try {
      return text == null ? 0L : Long.parseLong(text.trim());
    } catch (NumberFormatException e) {
      return 0L;
    }
  }

  public double getDouble(String key) {
    Calls.on(this, "getDouble", key);
    final String text = text(key);
    try {
      return text == null ? 0.0 : Double.parseDouble(text.trim());
    } catch (NumberFormatException e) {
      return 0.0;
    }
  }

  public boolean getBoolean(String key) {
    Calls.on(this, "getBoolean", key);
    final String text = text(key);
    if (text == null) return false;
    return TRUE.matcher(text).matches();
  }

  public String getString(String key) {
    Calls.on(this, "getString", key);
    final String text = text(key);
    return text == null ? "" : text;
  }

  // Test side (not recorded).

  public static synchronized FirebaseRemoteConfig instance() {
    if (instance == null) instance = new FirebaseRemoteConfig();
    return instance;
  }

  public static synchronized void reset() { instance = null; }

  /** The last map given to setDefaults, values as given (Long, Double, Boolean, String...). */
  public synchronized Map<String, Object> defaults() { return new LinkedHashMap<>(defaults); }

  /** A default's value rendered "Class:value", e.g. "Long:7"; "" when the key has none. */
  public synchronized String describeDefault(String key) {
    if (!defaults.containsKey(key)) return "";
    final Object v = defaults.get(key);
    return (v == null ? "null" : v.getClass().getName()) + ":" + v;
  }

  public synchronized int setDefaultsCount() { return setDefaultsCount; }

  /** A value the server sends on the next fetch; active only after a successful activation. */
  public synchronized void setFetchedValue(String key, String value) { fetched.put(key, value); }

  public synchronized int fetchCount() { return fetches.size(); }

  public synchronized List<Long> fetchIntervals() { return new ArrayList<>(fetchIntervals); }

  public synchronized int activateCount() { return activations.size(); }

  /** Completes the last fetch task on the calling thread, its listeners running here. */
  public void completeFetch(boolean success) {
    final TaskCompletionSource<Void> source;
    synchronized (this) {
      if (fetches.isEmpty()) throw new IllegalStateException("fetch has not been called");
      source = fetches.get(fetches.size() - 1);
    }
    if (success) {
      source.setResult(null);
    } else {
      source.setException(new Exception("fetch failed"));
    }
  }

  /** Completes the last activation task; on success the fetched values become active first. */
  public void completeActivate(boolean success) {
    final TaskCompletionSource<Boolean> source;
    synchronized (this) {
      if (activations.isEmpty()) throw new IllegalStateException("activate has not been called");
      source = activations.get(activations.size() - 1);
      if (success) active.putAll(fetched);
    }
    if (success) {
      source.setResult(true);
    } else {
      source.setException(new Exception("activation failed"));
    }
  }

  private synchronized String text(String key) {
    if (active.containsKey(key)) return active.get(key);
    if (defaults.containsKey(key)) {
      final Object v = defaults.get(key);
      return v == null ? null : String.valueOf(v);
    }
    return null;
  }
}
