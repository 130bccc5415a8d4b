package com.railsketch.engine;

import android.app.Activity;

/**
 * Test double of the engine's Android player class: the kit reads the running activity from
 * its static field currentActivity. Activity.setCurrent keeps it equal to Activity.current.
 */
public final class GamePlayer {
  public static volatile Activity currentActivity;

  private GamePlayer() {}
}
