package com.velunor.kit.adjust;

/** The kit's own listener of attributions: told the network of each one Adjust reports. */
public interface AdjustAttributionChangedListener {
  void onAttributionChanged(String network);
}
