package com.applovin.sdk;

import android.app.Activity;
import testsupport.Calls;

/**
 * Test double of the user service: showConsentDialog keeps the dismiss listener (the dialog is
 * then showing); a test ends it with fireConsentDialogDismissed on a thread of its choice.
 */
public class AppLovinUserService {
  /** Told when the consent dialog has closed. */
  public interface OnConsentDialogDismissListener {
    void onDismiss();
  }

  private volatile OnConsentDialogDismissListener listener;
  private volatile boolean showing = false;
  private volatile int shownCount = 0;

  AppLovinUserService() {}

  public void showConsentDialog(Activity activity, OnConsentDialogDismissListener listener) {
    Calls.on(this, "showConsentDialog", activity, listener);
    this.listener = listener;
    showing = true;
    ++shownCount;
  }

  // Test side (not recorded).

  public boolean isConsentDialogShowing() { return showing; }

  public int shownCount() { return shownCount; }

  /**
   * The user answers: sets the stored consent, closes the dialog and calls onDismiss of the
   * last listener on the calling thread. Calling it again repeats onDismiss, as a misbehaving
   * SDK might. Throws when no dialog has been shown.
   */
  public void fireConsentDialogDismissed(boolean consent) {
    final OnConsentDialogDismissListener l = listener;
    if (l == null) throw new IllegalStateException("no consent dialog has been shown");
    showing = false;
    AppLovinPrivacySettings.setConsentForTest(consent);
    l.onDismiss();
  }
}
