package android.content.pm;

import android.content.Context;
import testsupport.Calls;

/**
 * Test double: getPackageInfo answers for its own context's package name with a settable
 * version name ("1.0" unless a test sets another); any other name, or every name once a test
 * has marked the package as not installed, throws NameNotFoundException.
 */
public class PackageManager {
  /** Thrown for a package that is not installed. */
  public static class NameNotFoundException extends Exception {
    private static final long serialVersionUID = 1L;

    public NameNotFoundException(String name) { super(name); }
  }

  private final Context owner;
  private volatile String versionName = "1.0";
  private volatile boolean installed = true;

  public PackageManager(Context owner) { this.owner = owner; }

  public PackageInfo getPackageInfo(String packageName, int flags) throws NameNotFoundException {
    Calls.on(this, "getPackageInfo", packageName, flags);
    // Asked without recording, so the log shows only the caller's calls.
    final String own = owner instanceof android.app.Activity a ? a.packageNameForTest() : null;
    if (!installed || own == null || !own.equals(packageName)) throw new NameNotFoundException(packageName);
    final PackageInfo info = new PackageInfo();
    info.packageName = packageName;
    info.versionName = versionName;
    return info;
  }

  public void setVersionNameForTest(String name) { versionName = name; }

  public void setInstalledForTest(boolean value) { installed = value; }
}
