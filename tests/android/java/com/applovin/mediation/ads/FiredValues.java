package com.applovin.mediation.ads;

import com.applovin.mediation.MaxAd;
import com.applovin.mediation.MaxError;
import com.applovin.mediation.MaxReward;

/** The ad, error and reward objects the doubles hand to listeners. */
final class FiredValues {
  private FiredValues() {}

  static final String NETWORK = "TestNetwork";

  record Ad(String adUnitId) implements MaxAd {
    @Override
    public String getAdUnitId() {
      return adUnitId;
    }

    @Override
    public String getNetworkName() {
      return NETWORK;
    }
  }

  record Error(int code, String message) implements MaxError {
    @Override
    public int getCode() {
      return code;
    }

    @Override
    public String getMessage() {
      return message;
    }
  }

  record Reward(String label, int amount) implements MaxReward {
    @Override
    public String getLabel() {
      return label;
    }

    @Override
    public int getAmount() {
      return amount;
    }
  }

  static <T> T require(T listener, String adUnitId) {
    if (listener == null) {
      throw new IllegalStateException("no listener is set on the ad of unit " + adUnitId);
    }
    return listener;
  }
}
