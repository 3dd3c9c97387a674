package com.vantrel.ar.lumivo.core.message;

import com.vantrel.ar.lumivo.core.engine.NativeLibraries;
import java.util.HashMap;

/**
 * Numbered key-value messages between Java and the engine. Messages from the engine arrive on
 * engine threads and go to the {@link Receiver} of the object handed over by {@link #setup}.
 */
public class LMVMessage {
    /** Called on the engine thread that sent the message. */
    public interface Receiver {
        void onMessage(int type, int msgId, HashMap<String, Object> payload, int responseId);
    }

    private final Receiver mReceiver;

    static {
        NativeLibraries.load();
    }

    public LMVMessage(Receiver receiver) {
        mReceiver = receiver;
    }

    /** From now on the engine's messages reach this object's receiver. */
    public void setup() {
        nativeSetup(this);
    }

    /** Stops delivery; the engine drops its messages until the next setup. */
    public void finish() {
        nativeFinalize();
    }

    /** Dispatched on the render thread; returns once the engine's handlers have run. */
    public static native void sendMessageToEngine(int type, int msgId, HashMap<String, Object> payload, int responseId);

    public static native int getMessageID();

    public static native void nativeSetup(Object object);

    public static native void nativeFinalize();

    @SuppressWarnings("unchecked")
    public static void receiveMsgFromEngine(Object self, int type, int msgId, HashMap payload, int responseId) {
        ((LMVMessage) self).mReceiver.onMessage(type, msgId, (HashMap<String, Object>) payload, responseId);
    }
}
