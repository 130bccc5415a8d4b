package com.google.android.gms.tasks;

import java.util.ArrayList;
import java.util.List;
import testsupport.Calls;

/**
 * Test double: the producer side of a Task. setResult and setException complete the task and
 * run its listeners on the calling thread; a second completion throws, as in the real library.
 * The task records "Task.isComplete()" and the like, so a test can count polls.
 */
public class TaskCompletionSource<TResult> {
  private final TaskImpl task = new TaskImpl();

  public Task<TResult> getTask() { return task; }

  public void setResult(TResult result) { task.complete(true, result, null); }

  public void setException(Exception e) { task.complete(false, null, e); }

  private final class TaskImpl extends Task<TResult> {
    private boolean complete = false;
    private boolean successful = false;
    private TResult result;
    private Exception exception;
    private final List<OnCompleteListener<TResult>> listeners = new ArrayList<>();

    @Override
    public synchronized boolean isComplete() {
      Calls.call("Task", "isComplete");
      return complete;
    }

    @Override
    public synchronized boolean isSuccessful() {
      Calls.call("Task", "isSuccessful");
      return successful;
    }

    @Override
    public synchronized TResult getResult() {
      Calls.call("Task", "getResult");
      if (!complete) throw new IllegalStateException("Task is not yet complete");
      if (!successful) throw new RuntimeException(exception);
      return result;
    }

    @Override
    public synchronized Exception getException() {
      Calls.call("Task", "getException");
      return exception;
    }

    @Override
    public Task<TResult> addOnCompleteListener(OnCompleteListener<TResult> listener) {
      Calls.call("Task", "addOnCompleteListener", listener);
      final boolean now;
      synchronized (this) {
        now = complete;
        if (!now) listeners.add(listener);
      }
      if (now) listener.onComplete(this);
      return this;
    }

    void complete(boolean ok, TResult value, Exception e) {
      final List<OnCompleteListener<TResult>> toCall;
      synchronized (this) {
        if (complete) throw new IllegalStateException("Task is already complete");
        complete = true;
        successful = ok;
        result = value;
        exception = e;
        toCall = new ArrayList<>(listeners);
        listeners.clear();
      }
      for (final OnCompleteListener<TResult> l : toCall) l.onComplete(this);
    }
  }
}
