package android.view;

import android.content.Context;
import testsupport.Calls;

/**
 * Test double of a view: keeps visibility (VISIBLE at first, as on Android), layout params,
 * background colour (null until set), touch listener and parent. touch() delivers a touch as
 * Android would: a view that is not VISIBLE gets none; otherwise its OnTouchListener decides
 * whether the touch is consumed. Not modelled: drawing, measuring, focus, other listeners.
 */
public class View {
  public static final int VISIBLE = 0;
  public static final int GONE = 8;

  /** The listener of touches on a view; true from onTouch consumes the touch. */
  public interface OnTouchListener {
    boolean onTouch(View v, MotionEvent event);
  }

  private final Context context;
  private volatile int visibility = VISIBLE;
  private volatile ViewGroup.LayoutParams layoutParams;
  private volatile Integer backgroundColor;
  private volatile OnTouchListener onTouchListener;
  volatile ViewParent parent;

  public View(Context context) {
    this.context = context;
    if (getClass() == View.class) Calls.created(this, context);
  }

  public void setVisibility(int visibility) {
    Calls.on(this, "setVisibility", visibility);
    this.visibility = visibility;
  }

  public void setLayoutParams(ViewGroup.LayoutParams params) {
    Calls.on(this, "setLayoutParams", params);
    layoutParams = params;
  }

  public void setBackgroundColor(int color) {
    Calls.on(this, "setBackgroundColor", color);
    backgroundColor = color;
  }

  public void setOnTouchListener(OnTouchListener listener) {
    Calls.on(this, "setOnTouchListener", listener);
    onTouchListener = listener;
  }

  public final ViewParent getParent() {
    Calls.on(this, "getParent");
    return parent;
  }

  // Test side (not recorded).

  public Context context() { return context; }

  public int visibility() { return visibility; }

  public ViewGroup.LayoutParams layoutParams() { return layoutParams; }

  /** The colour last set (ARGB), or null when none was. */
  public Integer backgroundColor() { return backgroundColor; }

  public OnTouchListener onTouchListener() { return onTouchListener; }

  public ViewParent parent() { return parent; }

  /**
   * A touch down at (x, y) on this view, on the calling thread: true when it was consumed.
   * A view that is not visible, or has no listener, leaves it to the views below (false).
   */
  public boolean touch(float x, float y) {
    final OnTouchListener listener = onTouchListener;
    if (visibility != VISIBLE || listener == null) return false;
    return listener.onTouch(this, MotionEvent.obtain(0, 0, MotionEvent.ACTION_DOWN, x, y, 0));
  }
}
