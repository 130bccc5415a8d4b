package bridgetest;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;

/**
 * Objects made for, or handed over by, native code, watched through weak references: one
 * that survives a full collection is still referenced, and a leaked JNI reference is
 * exactly that.
 */
public final class Tracked {
  private static final List<WeakReference<Object>> watched = new ArrayList<>();

  private Tracked() {}

  private static synchronized <T> T watch(T o) {
    watched.add(new WeakReference<>(o));
    return o;
  }

  public static Object make() {
    return watch(new Object());
  }

  public static String makeText(int i) {
    return watch(new String("text " + i));
  }

  public static int keep(String s) {
    watch(s);
    return s.length();
  }

  public static int keepObject(Object o) {
    watch(o);
    return 1;
  }

  public static synchronized void reset() {
    watched.clear();
  }

  public static synchronized int watchedCount() {
    return watched.size();
  }

  /** How many watched objects survive garbage collection. */
  public static synchronized int alive() {
    int alive = 0;
    for (int round = 0; round < 5; round++) {
      System.gc();
      alive = 0;
      for (WeakReference<Object> r : watched) {
        if (r.get() != null) alive++;
      }
      if (alive == 0) break;
      try {
        Thread.sleep(10);
      } catch (InterruptedException e) {
        Thread.currentThread().interrupt();
      }
    }
    return alive;
  }
}
