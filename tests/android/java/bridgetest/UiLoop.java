package bridgetest;

import java.util.concurrent.LinkedBlockingQueue;

/** An executor like an activity's UI thread: runOnUiThread queues work for one thread. */
public final class UiLoop {
  private final LinkedBlockingQueue<Runnable> queue = new LinkedBlockingQueue<>();
  private final Thread thread;
  private int pending;
  private String lastThread = "";

  public UiLoop() {
    thread = new Thread(this::loop, "bridge-ui");
    thread.setDaemon(true);
    thread.start();
  }

  public void runOnUiThread(Runnable r) {
    synchronized (this) {
      pending++;
    }
    queue.add(r);
  }

  /** Waits until everything queued so far has run. */
  public synchronized void drain() throws InterruptedException {
    while (pending > 0) wait();
  }

  public synchronized String lastThread() {
    return lastThread;
  }

  private void loop() {
    while (true) {
      Runnable r;
      try {
        r = queue.take();
      } catch (InterruptedException e) {
        return;
      }
      r.run();
      synchronized (this) {
        lastThread = Thread.currentThread().getName();
        pending--;
        notifyAll();
      }
    }
  }
}
