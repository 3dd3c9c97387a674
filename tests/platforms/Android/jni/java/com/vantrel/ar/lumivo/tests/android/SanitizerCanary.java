package com.vantrel.ar.lumivo.tests.android;

import java.io.File;

/**
 * Plants one fault in native code for the sanitizer checks of the Java-driven tests to find; a run
 * that finds nothing means the check cannot see our natives on Java threads.
 *
 * <pre>
 * SanitizerCanary race   two Java threads bump a native counter without a guard
 * SanitizerCanary leak   a native allocates a block and forgets it
 * </pre>
 *
 * Exits 0 after planting: the sanitizer's report is what makes the run fail.
 */
public final class SanitizerCanary {
    static {
        System.load(new File(System.getProperty("lumivo.lib.dir"), "libandroidtesthost.so").getAbsolutePath());
    }

    private SanitizerCanary() {}

    static native void bumpUnguarded(int times);

    static native void forget(int bytes);

    public static void main(String[] args) throws InterruptedException {
        String fault = args.length == 1 ? args[0] : "";
        switch (fault) {
            case "race":
                Thread[] threads = {new Thread(() -> bumpUnguarded(100000)), new Thread(() -> bumpUnguarded(100000))};
                for (Thread thread : threads) {
                    thread.start();
                }
                for (Thread thread : threads) {
                    thread.join();
                }
                break;
            case "leak":
                forget(4096);
                break;
            default:
                System.err.println("usage: SanitizerCanary race | leak");
                System.exit(2);
        }
        System.out.println("SanitizerCanary: planted " + fault);
    }
}
