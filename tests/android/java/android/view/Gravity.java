package android.view;

/** Test double: the gravity constants, with Android's values. */
public final class Gravity {
  public static final int CENTER_HORIZONTAL = 0x01;
  public static final int LEFT = 0x03;
  public static final int RIGHT = 0x05;
  public static final int TOP = 0x30;
  public static final int BOTTOM = 0x50;
  public static final int CENTER = 0x11;

  private Gravity() {}
}
