// The words that configuration texts use for grades and settings, and the values they stand for.
#pragma once

#include <string>

namespace ae {

enum class ConfigWordKind {
    GRADE,
    MSAA,
    SHADOW_TYPE,
    SKIN_TYPE,
    WHITEN_TYPE,
};

// The value of `word` in the list of `kind`, compared case-sensitively; a word outside the list (the
// empty one too) gives the list's fallback: 2 for grades, 0 for the others.
int config_word_value(ConfigWordKind kind, const std::string& word);

}  // namespace ae
