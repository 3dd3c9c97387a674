/*
 * Turns the words of configuration texts into numbers using a fixed table whose FNV-1a hashes are
 * computed at compile time. A lookup hashes the text once, then scans for an entry of the same
 * kind whose hash and text both match. Text that matches no entry falls back to the medium grade
 * for grades and to 0 for the other kinds.
 */
#include "engine/base/grade/config_words.h"

#include <cstdint>

#include "engine/base/utils/fnv_hash.h"

namespace ae {

namespace {

struct ConfigWord {
    ConfigWordKind kind;
    uint64_t hash;
    const char* word;
    int value;
};

constexpr ConfigWord word(ConfigWordKind kind, const char* text, int value) {
    return {kind, fnv1a_64(text), text, value};
}

// Grade 2 has no word of its own; it is reached only through the fallback, so "medium" gives 2
// because it is not listed.
constexpr ConfigWord kWords[] = {
    word(ConfigWordKind::GRADE, "poor", 0),
    word(ConfigWordKind::GRADE, "low", 1),
    word(ConfigWordKind::GRADE, "high", 3),
    word(ConfigWordKind::GRADE, "super", 4),
    word(ConfigWordKind::MSAA, "2x", 16),
    word(ConfigWordKind::MSAA, "4x", 32),
    word(ConfigWordKind::MSAA, "8x", 48),
    word(ConfigWordKind::MSAA, "16x", 64),
    word(ConfigWordKind::SHADOW_TYPE, "basic", 0),
    word(ConfigWordKind::SHADOW_TYPE, "pcf", 1),
    word(ConfigWordKind::SHADOW_TYPE, "soft", 2),
    word(ConfigWordKind::SKIN_TYPE, "smooth", 0),
    word(ConfigWordKind::SKIN_TYPE, "speed", 1),
    word(ConfigWordKind::SKIN_TYPE, "gauss", 2),
    word(ConfigWordKind::SKIN_TYPE, "mean", 3),
    word(ConfigWordKind::WHITEN_TYPE, "lut", 0),
    word(ConfigWordKind::WHITEN_TYPE, "curve", 1),
};

constexpr int kMediumGrade = 2;

}  // namespace

int config_word_value(ConfigWordKind kind, const std::string& text) {
    const uint64_t hash = fnv1a_64(text);
    for (const ConfigWord& entry : kWords) {
        // The text check keeps a hash collision from passing for a listed word.
        if (entry.kind == kind && entry.hash == hash && text == entry.word) return entry.value;
    }
    // For example, "ultra" as a grade gives 2, and "none" as msaa gives 0.
    return kind == ConfigWordKind::GRADE ? kMediumGrade : 0;
}

}  // namespace ae
