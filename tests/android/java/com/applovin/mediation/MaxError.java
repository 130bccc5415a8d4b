package com.applovin.mediation;

/** Test double: why an ad failed to load or display. */
public interface MaxError {
  int getCode();

  String getMessage();
}
