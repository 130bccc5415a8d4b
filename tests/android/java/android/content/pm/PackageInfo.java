package android.content.pm;

/** Test double: the package information fields the kit reads. */
public class PackageInfo {
  public String packageName;
  public String versionName;
}
