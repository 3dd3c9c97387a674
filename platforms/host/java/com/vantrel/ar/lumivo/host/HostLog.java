package com.vantrel.ar.lumivo.host;

/** What the native side writes to the log, for programs that check it. */
public final class HostLog {
    private HostLog() {}

    /** From now on, keeps every log line (and forgets the earlier ones). */
    public static native void startCapture();

    /** The lines kept so far, each as "priority tag text". */
    public static native String[] lines();

    public static boolean contains(String needle) {
        for (String line : lines()) {
            if (line.contains(needle)) {
                return true;
            }
        }
        return false;
    }
}
