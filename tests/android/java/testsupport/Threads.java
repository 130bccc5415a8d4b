package testsupport;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;

/**
 * Runs SDK callbacks on a thread the test chooses: each call starts a new thread with the given
 * name, runs the work there, joins it, and rethrows (as a RuntimeException) anything the work
 * threw, so a failing callback fails the test instead of dying quietly.
 */
public final class Threads {
  private Threads() {}

  public static void runOn(String threadName, Runnable work) {
    final Throwable[] failure = new Throwable[1];
    final Thread thread = new Thread(() -> {
      try {
        work.run();
      } catch (Throwable t) {
        failure[0] = t;
      }
    }, threadName);
    thread.start();
    try {
      thread.join();
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      throw new IllegalStateException("interrupted while waiting for thread " + threadName, e);
    }
    if (failure[0] instanceof RuntimeException r) throw r;
    if (failure[0] instanceof Error err) throw err;
    if (failure[0] != null) throw new RuntimeException(failure[0]);
  }

  /** Calls the public method `method` of `target` on a new thread; the overload by arity. */
  public static void invoke(String threadName, Object target, String method) {
    runOn(threadName, () -> reflectCall(target.getClass(), target, method));
  }

  public static void invoke(String threadName, Object target, String method, Object arg) {
    runOn(threadName, () -> reflectCall(target.getClass(), target, method, arg));
  }

  /** As invoke, for a public static method of the class named `className` ("a.b.C"). */
  public static void invokeStatic(String threadName, String className, String method) {
    runOn(threadName, () -> reflectCall(load(className), null, method));
  }

  public static void invokeStatic(String threadName, String className, String method, Object arg) {
    runOn(threadName, () -> reflectCall(load(className), null, method, arg));
  }

  private static Class<?> load(String className) {
    try {
      return Class.forName(className);
    } catch (ClassNotFoundException e) {
      throw new IllegalArgumentException("no class " + className, e);
    }
  }

  private static void reflectCall(Class<?> cls, Object target, String name, Object... args) {
    for (final Method m : cls.getMethods()) {
      if (!m.getName().equals(name) || m.getParameterCount() != args.length) continue;
      try {
        m.invoke(target, args);
        return;
      } catch (IllegalArgumentException e) {
        continue; // another overload of the same arity may take these arguments
      } catch (IllegalAccessException e) {
        throw new IllegalStateException(e);
      } catch (InvocationTargetException e) {
        final Throwable cause = e.getCause();
        if (cause instanceof RuntimeException r) throw r;
        if (cause instanceof Error err) throw err;
        throw new RuntimeException(cause);
      }
    }
    throw new IllegalArgumentException(
        "no public method " + cls.getName() + "." + name + " taking " + args.length + " args");
  }
}
