package android.view;

/** Test double: what a view's parent is (a ViewGroup here). */
public interface ViewParent {
  ViewParent getParent();
}
