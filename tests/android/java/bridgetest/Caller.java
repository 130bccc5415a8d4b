package bridgetest;

import java.util.concurrent.atomic.AtomicReference;

/** Calls a listener from Java, on the calling thread or on a Java thread of its own. */
public final class Caller {
  private static Listener kept;
  private static String lastThread = "";

  private Caller() {}

  public static int compute(Listener l, int a, int b) {
    lastThread = Thread.currentThread().getName();
    return l.compute(a, b);
  }

  public static void event(Listener l, String name, int value) {
    l.onEvent(name, value);
  }

  public static String label(Listener l) {
    return l.label();
  }

  public static boolean ready(Listener l) {
    return l.ready();
  }

  public static double scale(Listener l, double v) {
    return l.scale(v);
  }

  public static Object pass(Listener l, Object o) {
    return l.pass(o);
  }

  /** Repeated calls into native code from one Java frame. */
  public static long computeMany(Listener l, int n) {
    long sum = 0;
    for (int i = 0; i < n; i++) sum += l.compute(i, 1);
    return sum;
  }

  /** compute on a new Java thread, named "bridge-worker"; waits for it. */
  public static int computeOnThread(Listener l, int a, int b) throws InterruptedException {
    AtomicReference<Integer> out = new AtomicReference<>(0);
    Thread t =
        new Thread(
            () -> {
              lastThread = Thread.currentThread().getName();
              out.set(l.compute(a, b));
            },
            "bridge-worker");
    t.start();
    t.join();
    return out.get();
  }

  private static volatile int lastResult;

  /** compute on a new Java thread, returned running; lastResult() has its answer. */
  public static Thread computeAsync(Listener l, int a, int b) {
    Thread t = new Thread(() -> lastResult = l.compute(a, b), "bridge-async");
    t.start();
    return t;
  }

  public static int lastResult() {
    return lastResult;
  }

  public static String lastThread() {
    return lastThread;
  }

  public static String describe(Object o) {
    return o.toString();
  }

  public static boolean selfEqual(Object o) {
    return o.equals(o) && o.hashCode() == System.identityHashCode(o);
  }

  public static void keep(Listener l) {
    kept = l;
  }

  public static String keptLabel() {
    return kept.label();
  }

  public static int keptCompute() {
    return kept.compute(1, 2);
  }

  public static void dropKept() {
    kept = null;
  }

  public static boolean currentThreadIsDaemon() {
    return Thread.currentThread().isDaemon();
  }

  public static String currentThreadName() {
    return Thread.currentThread().getName();
  }

  /** Live threads of this name: a native thread the bridge attached shows up here. */
  public static int threadsNamed(String name) {
    int n = 0;
    for (Thread t : Thread.getAllStackTraces().keySet()) {
      if (t.getName().equals(name) && t.isAlive()) n++;
    }
    return n;
  }
}
