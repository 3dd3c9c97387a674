package com.vantrel.ar.lumivo.host;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/**
 * Variants of a case that the demo plays in place of its folder: a copy in a temporary folder
 * (removed when the program ends) with one setting of one of its files changed.
 */
final class CaseCopy {
    private CaseCopy() {}

    /**
     * A copy of the case whose {@code file} says {@code becomes} where the case's own says
     * {@code was}; an IOException when the file does not say {@code was}, so that a case edited
     * since cannot silently play unchanged.
     */
    static File withReplaced(File caseFolder, String file, String was, String becomes) throws IOException {
        Path source = caseFolder.toPath();
        Path copy = Files.createTempDirectory(caseFolder.getName() + "-case").resolve(caseFolder.getName());
        copy.getParent().toFile().deleteOnExit();
        List<Path> paths;
        try (Stream<Path> walk = Files.walk(source)) {
            paths = walk.collect(Collectors.toList());
        }
        // Each folder is registered before what it holds: deleteOnExit removes in reverse order.
        for (Path from : paths) {
            Path copied = copy.resolve(source.relativize(from).toString());
            if (Files.isDirectory(from)) {
                Files.createDirectories(copied);
            } else {
                Files.copy(from, copied);
            }
            copied.toFile().deleteOnExit();
        }
        Path edited = copy.resolve(file);
        String text = Files.readString(edited);
        if (!text.contains(was)) {
            throw new IOException(edited + " does not say " + was);
        }
        Files.writeString(edited, text.replace(was, becomes));
        return copy.toFile();
    }
}
