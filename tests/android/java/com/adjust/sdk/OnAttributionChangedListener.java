package com.adjust.sdk;

/** Test double: told of each attribution Adjust reports. */
public interface OnAttributionChangedListener {
  void onAttributionChanged(AdjustAttribution attribution);
}
