package com.star.agency.test;

import android.app.Activity;
import com.star.agency.engine.PlayerActivity;
import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;

/** Sets up the activity the native side finds, the way a device would have it when the game starts. */
public final class TestShell {
    private TestShell() {}

    /**
     * A fresh activity whose class loader alone sees the SDK's classes (and our listener proxy),
     * so each test starts with fresh Java statics. Answers that loader.
     */
    public static ClassLoader startActivity(String sdkClassesFolder) throws Exception {
        URL[] path = {new File(sdkClassesFolder).toURI().toURL()};
        ClassLoader loader = new URLClassLoader(path, TestShell.class.getClassLoader());
        PlayerActivity.currentActivity = new PlayerActivity(loader);
        return loader;
    }

    /** An activity whose loader does not see the SDK. */
    public static void startActivityWithoutSdk() {
        PlayerActivity.currentActivity = new PlayerActivity(TestShell.class.getClassLoader());
    }

    public static void stopActivity() {
        PlayerActivity.currentActivity = null;
    }

    public static Activity currentActivity() {
        return PlayerActivity.currentActivity;
    }

    /** How many live threads the VM knows by this name. */
    public static int threadsNamed(String name) {
        int count = 0;
        for (Thread thread : Thread.getAllStackTraces().keySet()) {
            if (thread.getName().equals(name)) count++;
        }
        return count;
    }
}
