package com.vesko.helper.channel;

import android.app.Activity;
import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * A desktop stand-in for the native SDK's channel helper. It records every text the game sends,
 * answers by method name, throws when told to, and calls the game back from threads of its own.
 * The methods below the SDK's three are the tests' controls.
 */
public final class ChannelHelper {
    private static final Pattern METHOD_NAME = Pattern.compile("\"method_name\":\"([^\"]*)\"");

    private static ChannelHelper instance;
    private static String getInstanceFailure; // "throw", "null" or none

    private final Activity activity;
    private volatile ChannelListener listener;
    private final List<String> received = new ArrayList<>();
    private final Map<String, String> answers = new ConcurrentHashMap<>();
    private volatile String failure;
    private Thread background;

    private ChannelHelper(Activity activity) {
        this.activity = activity;
    }

    // The SDK's side of the channel.

    public static synchronized ChannelHelper getInstance(Activity activity) {
        if ("throw".equals(getInstanceFailure)) throw new IllegalStateException("the SDK is not initialised");
        if ("null".equals(getInstanceFailure)) return null;
        if (instance == null) instance = new ChannelHelper(activity);
        return instance;
    }

    public void setChannel(ChannelListener listener) {
        this.listener = listener;
    }

    public String receive(String json) {
        synchronized (received) {
            received.add(json);
        }
        String message = failure;
        if (message != null) throw new IllegalStateException(message);
        Matcher method = METHOD_NAME.matcher(json);
        return method.find() ? answers.get(method.group(1)) : null;
    }

    // The tests' controls.

    public static synchronized ChannelHelper current() {
        return instance;
    }

    public static synchronized void failGetInstance(String how) {
        getInstanceFailure = how;
    }

    public Activity activity() {
        return activity;
    }

    public String listenerClass() {
        ChannelListener current = listener;
        return current == null ? null : current.getClass().getName();
    }

    /** Answers {@code answer} to calls of {@code method}; null answers null. */
    public void answer(String method, String answer) {
        if (answer == null) {
            answers.remove(method);
        } else {
            answers.put(method, answer);
        }
    }

    /** Makes every call throw an IllegalStateException with this message; null ends that. */
    public void failWith(String message) {
        failure = message;
    }

    public String[] received() {
        synchronized (received) {
            return received.toArray(new String[0]);
        }
    }

    /** Calls the listener with {@code json} on a new thread, as the SDK does, and waits for it. */
    public void deliverOnThread(String json) throws InterruptedException {
        ChannelListener current = listener;
        Thread thread = new Thread(() -> current.call(json), "vesko-sdk-callback");
        thread.start();
        thread.join();
    }

    /** Calls the listener {@code count} times on a new thread, as the SDK does, without waiting. */
    public synchronized void deliverInBackground(String json, int count) {
        ChannelListener current = listener;
        background = new Thread(() -> {
            for (int i = 0; i < count; i++) current.call(json);
        }, "vesko-sdk-callback");
        background.start();
    }

    public void awaitBackground() throws InterruptedException {
        Thread thread;
        synchronized (this) {
            thread = background;
        }
        thread.join();
    }

    /**
     * Whether the helper and its listener could be collected once the SDK let go of them: drops
     * the SDK's own reference, collects, and puts the helper back if something else still holds it.
     */
    public static synchronized boolean collectableWithoutSdk() {
        WeakReference<ChannelHelper> helper = new WeakReference<>(instance);
        WeakReference<ChannelListener> proxy = new WeakReference<>(instance.listener);
        instance = null;
        System.gc();
        instance = helper.get();
        return instance == null && proxy.get() == null;
    }
}
