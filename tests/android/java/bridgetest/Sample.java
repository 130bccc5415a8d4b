package bridgetest;

/** Every type the bridge maps, as constructor arguments, results and fields. */
public class Sample {
  public static final int ANSWER = 42;
  public static long big = 1L << 40;
  public static boolean flag = true;
  public static float ratio = 0.25f;
  public static double precise = 2.5;
  public static String title = "sample";
  public static Sample shared = new Sample(7, "shared");

  public int count;
  public String label;

  public Sample() {
    this(0, "none");
  }

  public Sample(int count) {
    this(count, "count");
  }

  public Sample(String label) {
    this(-1, label);
  }

  public Sample(int count, String label) {
    this.count = count;
    this.label = label;
  }

  public boolean flip(boolean b) {
    return !b;
  }

  public int twice(int v) {
    return 2 * v;
  }

  public long add(long a, long b) {
    return a + b;
  }

  public float half(float f) {
    return f / 2;
  }

  public double times(double a, double b) {
    return a * b;
  }

  public String echo(String s) {
    return s;
  }

  public int length(String s) {
    return s.length();
  }

  public String describe() {
    return label + ":" + count;
  }

  public void bump() {
    count++;
  }

  public Sample copy() {
    return new Sample(count, label);
  }

  public Sample nothing() {
    return null;
  }

  public short small() {
    return 12;
  }

  public CharSequence text() {
    return new StringBuilder("built");
  }

  public static int square(int v) {
    return v * v;
  }

  public static String join(String a, String b) {
    return a + b;
  }

  public static Sample make(String label) {
    return new Sample(label);
  }
}
