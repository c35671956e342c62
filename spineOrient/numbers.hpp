// Strict whole numbers for spineOrient: unlike the core programs, which read a
// stray text as 0, a tool that moves coordinates must refuse what it cannot
// read, or it would write positions that belong to no genome.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace spine::orient {

// Optional '+' or '-', then one or more ASCII digits, within int64; nothing else.
inline bool parseCoordinate(std::string_view s, std::int64_t* v) noexcept {
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s[0] == '-') return false;
    }
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, *v);
    return ec == std::errc() && p == end;
}

// A length: a whole number of at least 0.
inline bool parseCount(std::string_view s, std::int64_t* v) noexcept {
    return parseCoordinate(s, v) && *v >= 0;
}

}  // namespace spine::orient
