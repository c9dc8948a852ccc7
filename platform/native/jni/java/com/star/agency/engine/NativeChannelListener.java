package com.star.agency.engine;

import com.vesko.helper.channel.ChannelListener;

/**
 * The listener the game hands to the native SDK's channel helper. Every message the SDK sends
 * goes to the game's native side, on the SDK's own thread; the native side takes it to the
 * game's main thread. {@code nativeCall} is bound by the native side with RegisterNatives, and
 * {@code handle} names the native receiver, so a message to a receiver that is gone is dropped.
 */
public final class NativeChannelListener implements ChannelListener {
    private final long handle;

    NativeChannelListener(long handle) {
        this.handle = handle;
    }

    @Override
    public void call(String json) {
        nativeCall(handle, json);
    }

    private static native void nativeCall(long handle, String json);
}
