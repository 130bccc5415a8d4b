package com.velunor.kit.adjust;

import android.app.Activity;
import android.content.Context;
import android.os.Bundle;
import com.adjust.sdk.Adjust;
import com.adjust.sdk.AdjustConfig;
import java.util.ArrayList;
import java.util.List;
import testsupport.Calls;

/**
 * Test double of the kit's Adjust activity: starting it (onCreate, or startAdjust for any
 * context) starts Adjust with an attribution listener that hands the network of each
 * attribution to every listener registered through registerOnAttributionChangedListener, in
 * registration order, on the thread Adjust reports on. Reset.all() starts it for the current
 * activity, as the game's launch would. Registrations are kept until Reset.all().
 */
public class AdjustActivity extends Activity {
  public static final String TEST_APP_TOKEN = "test-app-token";

  private static final List<AdjustAttributionChangedListener> listeners = new ArrayList<>();

  public static void registerOnAttributionChangedListener(
      AdjustAttributionChangedListener listener) {
    Calls.call("AdjustActivity", "registerOnAttributionChangedListener", listener);
    synchronized (listeners) { listeners.add(listener); }
  }

  @Override
  protected void onCreate(Bundle savedInstanceState) {
    super.onCreate(savedInstanceState);
    startAdjust(this);
  }

  // Test side (not recorded).

  /** Starts Adjust (sandbox, TEST_APP_TOKEN) with the forwarding attribution listener. */
  public static void startAdjust(Context context) {
    final AdjustConfig config =
        new AdjustConfig(context, TEST_APP_TOKEN, AdjustConfig.ENVIRONMENT_SANDBOX);
    config.setOnAttributionChangedListener(attribution -> {
      for (final AdjustAttributionChangedListener l : registered()) {
        l.onAttributionChanged(attribution.network);
      }
    });
    Adjust.onCreate(config);
  }

  public static List<AdjustAttributionChangedListener> registered() {
    synchronized (listeners) { return new ArrayList<>(listeners); }
  }

  public static int registeredCount() {
    synchronized (listeners) { return listeners.size(); }
  }

  public static void reset() {
    synchronized (listeners) { listeners.clear(); }
  }
}
