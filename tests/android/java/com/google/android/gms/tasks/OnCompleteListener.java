package com.google.android.gms.tasks;

/** Test double: told when a task has completed, successfully or not. */
public interface OnCompleteListener<TResult> {
  void onComplete(Task<TResult> task);
}
