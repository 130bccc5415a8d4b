package bridgetest;

/** Overloads the bridge must tell apart by the arguments' run-time classes. */
public final class Overloads {
  /** Like an Android base class (Context, View): parameters are declared with it. */
  public static class Base {
    public String name() {
      return "base";
    }
  }

  public static class Derived extends Base {
    @Override
    public String name() {
      return "derived";
    }
  }

  public static class Unrelated {}

  public static String which(Object o) {
    return "object";
  }

  public static String which(Base b) {
    return "base(" + (b == null ? "null" : b.name()) + ")";
  }

  public static String which(String s) {
    return "string";
  }

  public static String which(int v) {
    return "int";
  }

  public static String which(long v) {
    return "long";
  }

  public static String which(double v) {
    return "double";
  }

  public static String attach(Base b) {
    return "attached " + b.name();
  }
}
