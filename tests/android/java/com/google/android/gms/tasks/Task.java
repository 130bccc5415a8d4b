package com.google.android.gms.tasks;

/**
 * Test double of an asynchronous operation's result. Tasks are made pending by the doubles and
 * completed by the test through their TaskCompletionSource; listeners run on the completing
 * thread, in the order added, or at once on the adding thread when the task has already
 * completed. Not modelled: executors, cancellation, continuations.
 */
public abstract class Task<TResult> {
  public abstract boolean isComplete();

  public abstract boolean isSuccessful();

  public abstract TResult getResult();

  public abstract Exception getException();

  public abstract Task<TResult> addOnCompleteListener(OnCompleteListener<TResult> listener);
}
