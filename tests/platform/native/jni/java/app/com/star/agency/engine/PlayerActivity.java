package com.star.agency.engine;

import android.app.Activity;

/** The engine's player activity as the native side sees it: the running one in {@code currentActivity}. */
public class PlayerActivity extends Activity {
    public static Activity currentActivity;

    public PlayerActivity(ClassLoader classLoader) {
        super(classLoader);
    }
}
