package android.content.res;

/** Test double: the configuration field the kit reads; tests set it directly. */
public class Configuration {
  public int smallestScreenWidthDp = 540;
}
