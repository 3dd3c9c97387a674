package com.vantrel.ar.lumivo.tests;

import java.util.ArrayList;
import java.util.List;

/** The assertions of the Java test programs: failures are collected and decide the exit code. */
final class Check {
    private static final List<String> failures = new ArrayList<>();

    private Check() {}

    static void that(boolean condition, String what) {
        if (!condition) {
            failures.add(what);
            System.err.println("FAILED: " + what);
        }
    }

    static void equal(Object expected, Object actual, String what) {
        that(expected == null ? actual == null : expected.equals(actual),
                what + " (expected " + expected + ", got " + actual + ")");
    }

    /** Ends the program: 0 when every check held, 1 otherwise. */
    static void finish(String program) {
        if (failures.isEmpty()) {
            System.out.println(program + ": all checks passed");
            System.exit(0);
        }
        System.err.println(program + ": " + failures.size() + " check(s) failed");
        System.exit(1);
    }
}
