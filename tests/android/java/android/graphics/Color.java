package android.graphics;

import testsupport.Calls;

/**
 * Test double of an sRGB colour: valueOf clamps each component to [0, 1] and toArgb packs them
 * as Android does (each component times 255, plus 0.5, truncated). Not modelled: colour spaces.
 */
public class Color {
  public static final int WHITE = 0xFFFFFFFF;

  private final float red;
  private final float green;
  private final float blue;
  private final float alpha;

  private Color(float red, float green, float blue, float alpha) {
    this.red = red;
    this.green = green;
    this.blue = blue;
    this.alpha = alpha;
  }

  public static Color valueOf(float r, float g, float b, float a) {
    Calls.call("Color", "valueOf", r, g, b, a);
    return new Color(saturate(r), saturate(g), saturate(b), saturate(a));
  }

  public int toArgb() {
    Calls.on(this, "toArgb");
    return (component(alpha) << 24) | (component(red) << 16) | (component(green) << 8)
        | component(blue);
  }

  public float red() { return red; }

  public float green() { return green; }

  public float blue() { return blue; }

  public float alpha() { return alpha; }

  private static int component(float v) { return (int) (v * 255.0f + 0.5f); }

  private static float saturate(float v) { return v <= 0.0f ? 0.0f : (v >= 1.0f ? 1.0f : v); }
}
