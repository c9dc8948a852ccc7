package com.vesko.helper.channel;

/** Receives the native SDK's channel messages. */
public interface ChannelListener {
    void call(String json);
}
