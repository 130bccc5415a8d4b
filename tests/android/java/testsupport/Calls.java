package testsupport;

import java.lang.reflect.Proxy;
import java.util.ArrayList;
import java.util.List;

/**
 * The doubles' shared call log. Every call a double receives is recorded, in the order the
 * calls happened across all threads, as "Class.method(arg, arg)" together with the name of the
 * thread it ran on. Arguments are rendered plainly: numbers and booleans as Java prints them,
 * strings in double quotes, enum constants by name, null as null, other objects by their class
 * name without package (nested classes as Outer.Inner; proxies and lambdas by the interface
 * they implement). Constructors are recorded as "new Class(args)". Thread-safe.
 */
public final class Calls {
  /** One recorded call. */
  public record Entry(String text, String thread) {
    @Override
    public String toString() {
      return text + " @" + thread;
    }
  }

  private static final List<Entry> entries = new ArrayList<>();

  private Calls() {}

  /** Records `text` as a call made on the current thread. */
  public static void record(String text) {
    final Entry entry = new Entry(text, Thread.currentThread().getName());
    synchronized (entries) { entries.add(entry); }
  }

  /** Records "owner.method(args)"; `owner` is a class name as the log shows it. */
  public static void call(String owner, String method, Object... args) {
    record(owner + "." + method + "(" + renderArgs(args) + ")");
  }

  /** Records a call on `self`, named by its run-time class. */
  public static void on(Object self, String method, Object... args) {
    call(nameOf(self.getClass()), method, args);
  }

  /** Records a constructor call. */
  public static void created(Object self, Object... args) {
    record("new " + nameOf(self.getClass()) + "(" + renderArgs(args) + ")");
  }

  /** The texts recorded so far, oldest first, and clears the log. */
  public static List<String> take() {
    final List<String> texts = new ArrayList<>();
    synchronized (entries) {
      for (final Entry e : entries) texts.add(e.text());
      entries.clear();
    }
    return texts;
  }

  /** As take(), the texts joined one a line (each ending in a newline). */
  public static String takeText() {
    final StringBuilder out = new StringBuilder();
    for (final String t : take()) out.append(t).append('\n');
    return out.toString();
  }

  /** A copy of the records so far (text and thread), oldest first; the log is kept. */
  public static List<Entry> entries() {
    synchronized (entries) { return new ArrayList<>(entries); }
  }

  /** The texts so far, one a line, the log kept: easy to compare from C++. */
  public static String dump() {
    final StringBuilder out = new StringBuilder();
    for (final Entry e : entries()) out.append(e.text()).append('\n');
    return out.toString();
  }

  /** As dump() with each line followed by " @thread". */
  public static String dumpWithThreads() {
    final StringBuilder out = new StringBuilder();
    for (final Entry e : entries()) out.append(e).append('\n');
    return out.toString();
  }

  /** How many records start with `prefix`. */
  public static int count(String prefix) {
    int n = 0;
    for (final Entry e : entries()) {
      if (e.text().startsWith(prefix)) ++n;
    }
    return n;
  }

  /** The first record starting with `prefix`, or null. */
  public static Entry find(String prefix) {
    for (final Entry e : entries()) {
      if (e.text().startsWith(prefix)) return e;
    }
    return null;
  }

  /** The thread of the first record starting with `prefix`, or "" when there is none. */
  public static String threadOf(String prefix) {
    final Entry e = find(prefix);
    return e == null ? "" : e.thread();
  }

  public static void clear() {
    synchronized (entries) { entries.clear(); }
  }

  /** The class name as the log shows it: no package, nested classes as Outer.Inner. */
  public static String nameOf(Class<?> cls) {
    if (Proxy.isProxyClass(cls) || cls.isSynthetic() || cls.isAnonymousClass()
        || cls.getSimpleName().contains("$$")) {
      final Class<?>[] interfaces = cls.getInterfaces();
      if (interfaces.length > 0) return nameOf(interfaces[0]);
      return nameOf(cls.getSuperclass());
    }
    final Class<?> outer = cls.getEnclosingClass();
    final String simple = cls.getSimpleName();
    return outer == null ? simple : nameOf(outer) + "." + simple;
  }

  public static String render(Object arg) {
    if (arg == null) return "null";
    if (arg instanceof String s) return "\"" + s + "\"";
    if (arg instanceof Number || arg instanceof Boolean) return arg.toString();
    if (arg instanceof Character c) return "'" + c + "'";
    if (arg instanceof Enum<?> e) return e.name();
    return nameOf(arg.getClass());
  }

  private static String renderArgs(Object[] args) {
    final StringBuilder out = new StringBuilder();
    for (int i = 0; i < args.length; ++i) {
      if (i > 0) out.append(", ");
      out.append(render(args[i]));
    }
    return out.toString();
  }
}
