/*
 * Compares dotted version strings as sequences of whole numbers, with each part held as a digit
 * string. This lets parts longer than an int compare correctly. is_compat_version uses it to
 * compare the case's compatible version with the engine's reference version.
 */
#include "engine/input/compat_version.h"

#include <cctype>
#include <vector>

#include "engine/log/constants.h"

namespace ae {

namespace {

// Each part's digits without leading zeros ("" for 0), so parts of any length compare without
// overflowing an integer.
std::vector<std::string> version_parts(const std::string& version) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = version.find('.', start);
        std::string part = version.substr(start, end == std::string::npos ? std::string::npos : end - start);
        bool digits = !part.empty();
        for (char c : part) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        // Leading zeros are dropped, so "007" becomes "7". Both "000" and a part that is not all
        // digits, such as "a", become "", which stands for 0.
        const size_t first = digits ? part.find_first_not_of('0') : std::string::npos;
        parts.push_back(first == std::string::npos ? std::string() : part.substr(first));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

int compare_parts(const std::string& a, const std::string& b) {
    // With no leading zeros, the longer digit string is the larger number: "10" against "9" gives
    // 1.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

int compare_versions(const std::string& a, const std::string& b) {
    const std::vector<std::string> left = version_parts(a);
    const std::vector<std::string> right = version_parts(b);
    const size_t count = left.size() > right.size() ? left.size() : right.size();
    static const std::string zero;
    for (size_t i = 0; i < count; ++i) {
        // A missing part compares as "", that is 0. Example: "2" against "2.0.1" is equal until
        // the third part, where "" against "1" gives -1.
        const int order = compare_parts(i < left.size() ? left[i] : zero, i < right.size() ? right[i] : zero);
        if (order != 0) return order;
    }
    return 0;
}

bool is_compat_version() { return compare_versions(Constants::compatible_version, Constants::lumivo_version) >= 0; }

}  // namespace ae
