package testsupport;

import java.util.ArrayDeque;

/**
 * The one Android UI thread of the doubles, a real Java thread named "UI" with a FIFO queue
 * (Activity.runOnUiThread, the main Looper and its Handlers all post here). It is started on
 * first use and lives for the process (a daemon). Work that throws is caught; the first failure
 * is rethrown by the next drain(), so it is not lost.
 */
public final class UiThread {
  public static final String NAME = "UI";
  private static final long DRAIN_TIMEOUT_MS = 10_000;

  private static final Object lock = new Object();
  private static final ArrayDeque<Runnable> queue = new ArrayDeque<>();
  private static int running = 0;
  private static Throwable failure = null;
  private static Thread thread = null;

  private UiThread() {}

  public static boolean isCurrent() {
    synchronized (lock) { return Thread.currentThread() == thread; }
  }

  public static Thread thread() {
    synchronized (lock) {
      ensureStarted();
      return thread;
    }
  }

  /** Appends `work` to the queue; returns at once. */
  public static void post(Runnable work) {
    synchronized (lock) {
      ensureStarted();
      queue.addLast(work);
      lock.notifyAll();
    }
  }

  /**
   * Waits until the queue is empty and nothing runs (work posted by running work is waited for
   * too). Throws when called on the UI thread itself, after 10 s without draining, or when posted
   * work has thrown since the last drain.
   */
  public static void drain() {
    if (isCurrent()) throw new IllegalStateException("drain() called on the UI thread");
    final long deadline = System.currentTimeMillis() + DRAIN_TIMEOUT_MS;
    synchronized (lock) {
      while (!queue.isEmpty() || running > 0) {
        final long left = deadline - System.currentTimeMillis();
        if (left <= 0) throw new IllegalStateException("the UI thread did not drain in 10 s");
        try {
          lock.wait(left);
        } catch (InterruptedException e) {
          Thread.currentThread().interrupt();
          throw new IllegalStateException("interrupted while draining the UI thread", e);
        }
      }
      if (failure != null) {
        final Throwable t = failure;
        failure = null;
        throw new RuntimeException("work on the UI thread failed: " + t, t);
      }
    }
  }

  /**
   * As drain(), but answers instead of throwing: "" when the thread drained cleanly, otherwise
   * what went wrong. For callers that cannot see Java exceptions (C++ tests through the bridge).
   */
  public static String drainReport() {
    try {
      drain();
      return "";
    } catch (RuntimeException e) {
      return e.getMessage();
    }
  }

  /** Runs `work` on the UI thread and waits for it (inline when already there). */
  public static void runAndWait(Runnable work) {
    if (isCurrent()) {
      work.run();
      return;
    }
    post(work);
    drain();
  }

  /** Drains, dropping any failure; for resets between tests. */
  static void drainQuietly() {
    try {
      drain();
    } catch (RuntimeException ignored) {
      // The failing test has already seen (or missed) it; the next test starts clean.
    }
    synchronized (lock) { failure = null; }
  }

  private static void ensureStarted() {
    if (thread != null) return;
    thread = new Thread(UiThread::loop, NAME);
    thread.setDaemon(true);
    thread.start();
  }

  private static void loop() {
    while (true) {
      final Runnable work;
      synchronized (lock) {
        while (queue.isEmpty()) {
          try {
            lock.wait();
          } catch (InterruptedException e) {
            return;
          }
        }
        work = queue.removeFirst();
        ++running;
      }
      try {
        work.run();
      } catch (Throwable t) {
        synchronized (lock) {
          if (failure == null) failure = t;
        }
      } finally {
        synchronized (lock) {
          --running;
          lock.notifyAll();
        }
      }
    }
  }
}
