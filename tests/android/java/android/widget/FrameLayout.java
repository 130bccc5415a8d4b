package android.widget;

import android.content.Context;
import android.view.ViewGroup;
import testsupport.Calls;

/** Test double of a frame layout: a ViewGroup whose children are placed by gravity. */
public class FrameLayout extends ViewGroup {
  /** Layout params of a child of a FrameLayout: margins and a gravity (-1 when unspecified). */
  public static class LayoutParams extends ViewGroup.MarginLayoutParams {
    public static final int UNSPECIFIED_GRAVITY = -1;

    public int gravity = UNSPECIFIED_GRAVITY;

    public LayoutParams(int width, int height) {
      super(width, height);
      Calls.created(this, width, height);
    }

    public LayoutParams(int width, int height, int gravity) {
      super(width, height);
      this.gravity = gravity;
      Calls.created(this, width, height, gravity);
    }
  }

  public FrameLayout(Context context) {
    super(context);
    if (getClass() == FrameLayout.class) Calls.created(this, context);
  }
}
