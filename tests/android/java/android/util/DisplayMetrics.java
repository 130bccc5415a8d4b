package android.util;

/** Test double: the display fields the kit reads; tests set them directly. */
public class DisplayMetrics {
  public float density = 2.0f;
  public int widthPixels = 1080;
  public int heightPixels = 2160;
}
