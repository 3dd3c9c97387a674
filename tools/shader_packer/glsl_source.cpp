/*
 * load_source splices included files into a shader's text through expand, with one seen set across
 * the whole expansion so a file enters at most once. VariantPrelude numbers every define name of
 * the database once at construction, and text() writes the per-variant prelude from those numbers.
 * interface_declarations runs the text through strip, then splits the remaining global statements
 * to collect the names and types declared with one storage word.
 */
#include "glsl_source.h"

#include <fstream>
#include <set>
#include <sstream>

namespace packer {

namespace {

// The file named by an include line, or empty when the line is none.
std::string included_name(const std::string& line) {
    // Leading spaces and tabs are allowed; "# include" with a space is not recognised and stays as
    // text.
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, 8, "#include") != 0) return {};
    const size_t open = line.find('"', at + 8);
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    // A line without a pair of double quotes, such as #include <x>, counts as ordinary text.
    if (close == std::string::npos) return {};
    return line.substr(open + 1, close - open - 1);
}

// Appends to `out`, ending every line with a newline, so a last line without one gains it.
bool expand(const std::string& dir, const std::string& name, std::set<std::string>& seen, std::string& out,
            std::string& error) {
    std::string text;
    if (!read_text(dir + "/" + name, text)) {
        error = "cannot read " + dir + "/" + name;
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string include = included_name(line);
        if (include.empty()) {
            out += line + "\n";
        } else if (include.find('/') != std::string::npos) {
            error = name + " includes " + include + ", which is not a file of the shader folder";
            return false;
        } else if (seen.insert(include).second && !expand(dir, include, seen, out, error)) {
            return false;
        }
    }
    return true;
}

// Comments and preprocessor lines out, so that only declarations and code remain.
std::string strip(const std::string& text) {
    std::string code;
    for (size_t i = 0; i < text.size();) {
        // The newline after a line comment is kept, so the line structure survives for the
        // directive pass.
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) break;
            code += ' ';
            i = end + 2;
        } else {
            code += text[i++];
        }
    }
    std::string out;
    std::istringstream lines(code);
    std::string line;
    bool directive = false;  // a continuation of a directive line
    while (std::getline(lines, line)) {
        const size_t first = line.find_first_not_of(" \t");
        // A directive line and each line continued from it by a trailing backslash are dropped
        // together.
        if (directive || (first != std::string::npos && line[first] == '#')) {
            directive = !line.empty() && line.back() == '\\';
            continue;
        }
        out += line + "\n";
    }
    return out;
}

bool is_qualifier(const std::string& word) {
    static const std::set<std::string> k_words = {"flat", "smooth", "centroid", "invariant", "highp", "mediump", "lowp"};
    return k_words.count(word) != 0;
}

}  // namespace

bool read_text(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool load_source(const std::string& dir, const std::string& name, std::string& text, std::string& error) {
    std::set<std::string> seen;
    text.clear();
    return expand(dir, name, seen, text, error);
}

VariantPrelude::VariantPrelude(const ae::ShaderDatabaseFile& database) {
    // These two keep 0 and 1 whatever the database holds.
    std::map<std::string, int> numbers = {{"NYXA_DISABLED", 0}, {"NYXA_ENABLED", 1}};
    std::vector<std::string> order = {"NYXA_DISABLED", "NYXA_ENABLED"};
    for (const auto& program : database.programs) {
        for (const auto& group : program.groups) {
            for (const std::string& define : group.defines) {
                // emplace succeeds only the first time a name is seen, so each define keeps the
                // number of its first appearance.
                if (numbers.emplace(define, int(order.size())).second) order.push_back(define);
            }
        }
    }
    for (const std::string& define : order) _numbers += "#define " + define + " " + std::to_string(numbers[define]) + "\n";
}

std::string VariantPrelude::text(const ae::ShaderDatabaseFile::Program& program, uint32_t variant) const {
    // The last group varies fastest, as the reader numbers variants.
    std::vector<std::string> choices(program.groups.size());
    // Mixed radix: with groups of 2 and 3 defines, variant 4 picks the second define of the last
    // group (4 % 3 = 1), leaving 1, then the second of the first. A group with no defines would
    // divide by zero.
    for (size_t g = program.groups.size(); g-- > 0;) {
        const auto& defines = program.groups[g].defines;
        choices[g] = defines[variant % defines.size()];
        variant /= uint32_t(defines.size());
    }
    std::string text = "#version 300 es\n" + _numbers;
    for (size_t g = 0; g < choices.size(); ++g) text += "#define " + program.groups[g].name + " " + choices[g] + "\n";
    return text;
}

std::map<std::string, std::string> interface_declarations(const std::string& text, const std::string& storage) {
    std::map<std::string, std::string> found;
    const std::string code = strip(text);
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i <= code.size(); ++i) {
        // A ';' past the end flushes a final statement that has no terminator.
        const char c = i < code.size() ? code[i] : ';';
        if (c != ';' && c != '{' && c != '}') continue;
        const std::string statement = code.substr(start, i - start);
        start = i + 1;
        // Decided before the depth changes, so a function head ending in '{' counts as global but
        // is skipped for not ending in ';', and every statement inside a body is skipped.
        const bool global = depth == 0;
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        if (!global || c != ';') continue;
        // "[qualifiers] storage [qualifiers] type name[, name]..." with layout(...) dropped.
        std::string flat = statement;
        // Each layout(...) is cut up to its first ')'.
        for (size_t layout = flat.find("layout"); layout != std::string::npos; layout = flat.find("layout")) {
            const size_t close = flat.find(')', layout);
            flat.erase(layout, close == std::string::npos ? std::string::npos : close + 1 - layout);
        }
        // Commas become spaces, so "out vec2 a, b;" declares both a and b as vec2.
        for (char& ch : flat) {
            if (ch == ',') ch = ' ';
        }
        std::istringstream words(flat);
        std::string word;
        while (words >> word && is_qualifier(word)) {
        }
        // Statements under another storage word, such as uniform or a function prototype, are
        // passed over.
        if (word != storage) continue;
        while (words >> word && is_qualifier(word)) {
        }
        const std::string type = word;
        while (words >> word) {
            const size_t bracket = word.find('[');
            // "v_uv[4]" is stored under v_uv with type "vec2[4]"; a later declaration of the same
            // name replaces the earlier one.
            found[word.substr(0, bracket)] = bracket == std::string::npos ? type : type + word.substr(bracket);
        }
    }
    return found;
}

}  // namespace packer
