package android.content;

import android.content.pm.PackageManager;
import android.content.res.Resources;

/** Test double: the context calls the kit makes (resources, package manager, package name). */
public abstract class Context {
  public abstract Resources getResources();

  public abstract Context getApplicationContext();

  public abstract PackageManager getPackageManager();

  public abstract String getPackageName();
}
