package android.content.res;

import android.util.DisplayMetrics;
import testsupport.Calls;

/**
 * Test double: one DisplayMetrics and one Configuration per Resources. The defaults describe a
 * phone (density 2.0, 1080 x 2160 px, smallest width 540 dp); setScreen changes them all.
 */
public class Resources {
  private final DisplayMetrics metrics = new DisplayMetrics();
  private final Configuration configuration = new Configuration();

  public DisplayMetrics getDisplayMetrics() {
    Calls.on(this, "getDisplayMetrics");
    return metrics;
  }

  public Configuration getConfiguration() {
    Calls.on(this, "getConfiguration");
    return configuration;
  }

  /** Test side (not recorded). */
  public void setScreen(
      float density, int widthPixels, int heightPixels, int smallestScreenWidthDp) {
    metrics.density = density;
    metrics.widthPixels = widthPixels;
    metrics.heightPixels = heightPixels;
    configuration.smallestScreenWidthDp = smallestScreenWidthDp;
  }
}
