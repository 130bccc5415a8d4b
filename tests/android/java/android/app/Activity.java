package android.app;

import android.content.Context;
import android.content.pm.PackageManager;
import android.content.res.Resources;
import android.view.View;
import android.view.ViewGroup;
import com.railsketch.engine.GamePlayer;
import java.util.ArrayList;
import java.util.List;
import testsupport.Calls;
import testsupport.UiThread;

/**
 * Test double of the game's activity. runOnUiThread posts to the doubles' single real "UI"
 * thread (run at once when already on it, as Android does); drainUiThread() waits until that
 * thread is idle. Keeps the views given to addContentView with their layout params. It is its
 * own application context, sharing its Resources. Not modelled: lifecycle, windows, intents.
 */
public class Activity extends Context {
  /** The current activity; tests install it with setCurrent (Reset.all() installs a new one). */
  public static volatile Activity current;

  /** A view added by addContentView, with the layout params it was added with. */
  public record ContentView(View view, ViewGroup.LayoutParams params) {}

  private final Resources resources = new Resources();
  private final PackageManager packageManager;
  private final List<ContentView> contentViews = new ArrayList<>();
  private volatile String packageName = "com.railsketch.game";

  public Activity() { packageManager = new PackageManager(this); }

  /** Makes `activity` current, here and as the engine player's currentActivity. */
  public static void setCurrent(Activity activity) {
    current = activity;
    GamePlayer.currentActivity = activity;
  }

  /** Waits until the UI thread's queue is empty and it is idle; rethrows a posted failure. */
  public static void drainUiThread() { UiThread.drain(); }

  /** As drainUiThread, answering "" or the failure instead of throwing (for C++ callers). */
  public static String drainUiThreadReport() { return UiThread.drainReport(); }

  public static boolean isUiThread() { return UiThread.isCurrent(); }

  public final void runOnUiThread(Runnable action) {
    Calls.on(this, "runOnUiThread", action);
    if (UiThread.isCurrent()) {
      action.run();
    } else {
      UiThread.post(action);
    }
  }

  public void addContentView(View view, ViewGroup.LayoutParams params) {
    Calls.on(this, "addContentView", view, params);
    synchronized (contentViews) { contentViews.add(new ContentView(view, params)); }
  }

  @Override
  public Resources getResources() {
    Calls.on(this, "getResources");
    return resources;
  }

  @Override
  public Context getApplicationContext() {
    Calls.on(this, "getApplicationContext");
    return this;
  }

  @Override
  public PackageManager getPackageManager() {
    Calls.on(this, "getPackageManager");
    return packageManager;
  }

  @Override
  public String getPackageName() {
    Calls.on(this, "getPackageName");
    return packageName;
  }

  // Test side (not recorded).

  public List<ContentView> contentViews() {
    synchronized (contentViews) { return new ArrayList<>(contentViews); }
  }

  /** The resources, for setting the screen; unlike getResources() this is not recorded. */
  public Resources resources() { return resources; }

  public PackageManager packageManager() { return packageManager; }

  public void setPackageNameForTest(String name) { packageName = name; }

  public String packageNameForTest() { return packageName; }

  /** Creates the activity's own content; the kit's activity starts its SDKs here. */
  protected void onCreate(android.os.Bundle savedInstanceState) {}
}
