package android.view;

import android.content.Context;
import java.util.ArrayList;
import java.util.List;
import testsupport.Calls;

/**
 * Test double of a view group: keeps its children in drawing order (later ones lie above) and
 * refuses a child that already has a parent, as Android does.
 */
public abstract class ViewGroup extends View implements ViewParent {
  /** Width and height of a view in its parent, in pixels or MATCH_PARENT / WRAP_CONTENT. */
  public static class LayoutParams {
    public static final int MATCH_PARENT = -1;
    public static final int WRAP_CONTENT = -2;

    public int width;
    public int height;

    public LayoutParams(int width, int height) {
      this.width = width;
      this.height = height;
      if (getClass() == LayoutParams.class) Calls.created(this, width, height);
    }
  }

  /** Layout params with margins, in pixels. */
  public static class MarginLayoutParams extends LayoutParams {
    public int leftMargin;
    public int topMargin;
    public int rightMargin;
    public int bottomMargin;

    public MarginLayoutParams(int width, int height) {
      super(width, height);
      if (getClass() == MarginLayoutParams.class) Calls.created(this, width, height);
    }

    public void setMargins(int left, int top, int right, int bottom) {
      Calls.on(this, "setMargins", left, top, right, bottom);
      leftMargin = left;
      topMargin = top;
      rightMargin = right;
      bottomMargin = bottom;
    }
  }

  private final List<View> children = new ArrayList<>();

  public ViewGroup(Context context) { super(context); }

  public void addView(View child) {
    Calls.on(this, "addView", child);
    if (child.parent != null) {
      throw new IllegalStateException("The specified child already has a parent.");
    }
    synchronized (children) { children.add(child); }
    child.parent = this;
  }

  // Test side (not recorded).

  /** The children in the order added (the last is drawn on top). */
  public List<View> children() {
    synchronized (children) { return new ArrayList<>(children); }
  }

  public View child(int index) {
    synchronized (children) { return children.get(index); }
  }
}
