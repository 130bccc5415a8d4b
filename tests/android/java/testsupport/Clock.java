package testsupport;

import java.util.ArrayList;
import java.util.List;

/**
 * The doubles' controllable clock for delayed posts (Handler.postDelayed). Time stands still
 * until a test calls advance(ms); then every post that falls due within the step runs, in order
 * of due time (ties in posting order), each on the UI thread, the caller waiting for it. A post
 * made by running work that falls due inside the same step runs in that step too, so a chain of
 * retries can be walked through with one call.
 */
public final class Clock {
  private record Scheduled(long due, long seq, Runnable work) {}

  private static final Object lock = new Object();
  private static final List<Scheduled> pending = new ArrayList<>();
  private static long now = 0;
  private static long nextSeq = 0;

  private Clock() {}

  public static long now() {
    synchronized (lock) { return now; }
  }

  /** Schedules `work` for the UI thread `delayMs` from now (negative delays count as 0). */
  public static void schedule(long delayMs, Runnable work) {
    synchronized (lock) { pending.add(new Scheduled(now + Math.max(0, delayMs), nextSeq++, work)); }
  }

  /** Posts not yet run. */
  public static int pendingCount() {
    synchronized (lock) { return pending.size(); }
  }

  /** Milliseconds from now to the next pending post, or -1 when none is pending. */
  public static long nextDelay() {
    synchronized (lock) {
      final Scheduled next = earliest(Long.MAX_VALUE);
      return next == null ? -1 : next.due() - now;
    }
  }

  /** Moves time on by `ms`, running the posts that fall due meanwhile (see class comment). */
  public static void advance(long ms) {
    if (ms < 0) throw new IllegalArgumentException("advance(" + ms + "): time runs forward");
    final long target;
    synchronized (lock) { target = now + ms; }
    while (true) {
      final Scheduled next;
      synchronized (lock) {
        next = earliest(target);
        if (next == null) {
          now = target;
          return;
        }
        pending.remove(next);
        now = next.due();
      }
      UiThread.runAndWait(next.work());
    }
  }

  static void reset() {
    synchronized (lock) {
      pending.clear();
      now = 0;
      nextSeq = 0;
    }
  }

  private static Scheduled earliest(long limit) {
    Scheduled best = null;
    for (final Scheduled s : pending) {
      if (s.due() > limit) continue;
      if (best == null || s.due() < best.due() || (s.due() == best.due() && s.seq() < best.seq())) {
        best = s;
      }
    }
    return best;
  }
}
