package com.adjust.sdk;

/** Test double: an attribution, of which the kit reads the network. */
public class AdjustAttribution {
  public String network;
  public String trackerName;
}
