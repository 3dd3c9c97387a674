package com.vantrel.ar.lumivo.tests.android;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * The one conversion of Java strings that every native of both libraries uses: standard UTF-8
 * both ways, so a character outside the basic plane is the same 4 bytes the engine reads from its
 * scripts and files (the VM's own modified UTF-8 would give two 3-byte surrogate halves).
 */
public class JavaStringTest {
    public static void main(String[] args) {
        // Java text, and the engine bytes it must give: the UTF-8 bytes up to the first NUL.
        Object[][] cases = {
            {"", new byte[0]},
            {"4.10.0", "4.10.0".getBytes(StandardCharsets.UTF_8)},
            {"K\u00e4se \u20ac", "K\u00e4se \u20ac".getBytes(StandardCharsets.UTF_8)},
            {"\ud83d\ude00", new byte[] {(byte) 0xf0, (byte) 0x9f, (byte) 0x98, (byte) 0x80}},
            {"ab\u0000cd", new byte[] {'a', 'b'}},
            {null, new byte[0]},
        };
        for (Object[] c : cases) {
            String text = (String) c[0];
            byte[] expected = (byte[]) c[1];
            byte[] bytes = TestHost.engineBytes(text);
            TestHost.check(Arrays.equals(expected, bytes),
                    "engine bytes of <" + text + ">: " + Arrays.toString(expected) + " expected, got " + Arrays.toString(bytes));
            TestHost.equal(new String(expected, StandardCharsets.UTF_8), TestHost.fromEngineBytes(bytes),
                    "the engine's text of <" + text + "> back in Java");
        }
        // Engine bytes that are not UTF-8 still give a string, with the replacement character.
        TestHost.equal("a\ufffdb", TestHost.fromEngineBytes(new byte[] {'a', (byte) 0xff, 'b'}), "malformed bytes");
        TestHost.finish();
    }
}
