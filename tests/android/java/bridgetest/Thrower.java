package bridgetest;

/** Members that throw, for the bridge's error path. */
public class Thrower {
  public Thrower() {}

  public Thrower(String message) {
    throw new IllegalArgumentException(message);
  }

  public int fail(String message) {
    throw new IllegalStateException(message);
  }

  public static String failStatic() {
    throw new UnsupportedOperationException("no static");
  }

  public static Object failObject() {
    throw new RuntimeException("no object");
  }
}
