package android.os;

import testsupport.Calls;
import testsupport.UiThread;

/** Test double: only the main looper, whose thread is the doubles' "UI" thread. */
public final class Looper {
  private static final Looper main = new Looper();

  private Looper() {}

  public static Looper getMainLooper() {
    Calls.call("Looper", "getMainLooper");
    return main;
  }

  public Thread getThread() { return UiThread.thread(); }
}
