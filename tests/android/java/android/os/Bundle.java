package android.os;

import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.Map;
import java.util.Set;
import testsupport.Calls;

/**
 * Test double of a bundle: typed puts kept in insertion order (a later put of a key replaces
 * its value and keeps its place), so a test sees both kinds and order. Not modelled: parcelling,
 * arrays, nested bundles.
 */
public class Bundle {
  private final Map<String, Object> values = new LinkedHashMap<>();

  public Bundle() { Calls.created(this); }

  public void putInt(String key, int value) {
    Calls.on(this, "putInt", key, value);
    put(key, value);
  }

  public void putLong(String key, long value) {
    Calls.on(this, "putLong", key, value);
    put(key, value);
  }

  public void putDouble(String key, double value) {
    Calls.on(this, "putDouble", key, value);
    put(key, value);
  }

  public void putString(String key, String value) {
    Calls.on(this, "putString", key, value);
    put(key, value);
  }

  public Set<String> keySet() {
    Calls.on(this, "keySet");
    synchronized (values) { return new LinkedHashSet<>(values.keySet()); }
  }

  // Test side (not recorded).

  /** A bundle filled without recording, as the SDKs hand them to listeners. */
  public static Bundle of(Map<String, ?> entries) {
    final Bundle b = new Bundle(false);
    synchronized (b.values) { b.values.putAll(entries); }
    return b;
  }

  /** A copy of the entries in insertion order; values boxed (Integer, Long, Double, String). */
  public Map<String, Object> values() {
    synchronized (values) { return new LinkedHashMap<>(values); }
  }

  public Object value(String key) {
    synchronized (values) { return values.get(key); }
  }

  public int size() {
    synchronized (values) { return values.size(); }
  }

  /**
   * The entries as text, e.g. {level:String="3", time:Double=0.0}: each value with its kind,
   * strings quoted; "{}" when empty.
   */
  public String describe() {
    final StringBuilder out = new StringBuilder("{");
    synchronized (values) {
      boolean first = true;
      for (final Map.Entry<String, Object> e : values.entrySet()) {
        if (!first) out.append(", ");
        first = false;
        final Object v = e.getValue();
        out.append(e.getKey())
            .append(':')
            .append(v == null ? "null" : v.getClass().getSimpleName())
            .append('=')
            .append(Calls.render(v));
      }
    }
    return out.append('}').toString();
  }

  private Bundle(boolean record) {
    if (record) Calls.created(this);
  }

  private void put(String key, Object value) {
    synchronized (values) { values.put(key, value); }
  }
}
