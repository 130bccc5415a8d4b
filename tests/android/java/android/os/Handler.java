package android.os;

import testsupport.Calls;
import testsupport.Clock;
import testsupport.UiThread;

/**
 * Test double of a handler on the main looper: post queues on the "UI" thread at once;
 * postDelayed waits for testsupport.Clock, whose advance(ms) runs it on the UI thread when due.
 */
public class Handler {
  private final Looper looper;

  public Handler(Looper looper) {
    Calls.created(this, looper);
    if (looper == null) throw new NullPointerException("looper");
    this.looper = looper;
  }

  public final Looper getLooper() { return looper; }

  public final boolean post(Runnable r) {
    Calls.on(this, "post", r);
    UiThread.post(r);
    return true;
  }

  public final boolean postDelayed(Runnable r, long delayMillis) {
    Calls.on(this, "postDelayed", r, delayMillis);
    Clock.schedule(delayMillis, r);
    return true;
  }
}
