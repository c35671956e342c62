// The hand-written decimal readers the programs once had, kept verbatim as the
// reference the shared readers of common/decimal.hpp are checked against: the
// outputs of the programs depend on exactly these results.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace spine::model {

// Whole field: optional sign, digits; 0 for anything else; saturating.
inline std::int64_t oldParseDecimal(std::string_view s) noexcept {
    std::size_t i = 0;
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        i = 1;
    }
    if (i == s.size()) return 0;
    if (s.size() - i <= 18) {
        std::int64_t v = 0;
        for (; i < s.size(); ++i) {
            unsigned d = static_cast<unsigned char>(s[i]) - '0';
            if (d > 9) return 0;
            v = v * 10 + static_cast<std::int64_t>(d);
        }
        return neg ? -v : v;
    }
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    std::uint64_t mag = 0;
    bool over = false;
    for (; i < s.size(); ++i) {
        unsigned d = static_cast<unsigned char>(s[i]) - '0';
        if (d > 9) return 0;
        if (!over) {
            if (mag > (limit - d) / 10) over = true;
            else mag = mag * 10 + d;
        }
    }
    if (neg) {
        if (over || mag >= limit) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(mag);
    }
    if (over || mag >= limit) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(mag);
}

// spinePlot: whether the field is a whole number, and its magnitude, limited to
// 2^63 - 1 above zero and 2^63 below.
inline bool oldReadMagnitude(std::string_view s, std::uint64_t* mag) noexcept {
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    if (s.empty()) return false;
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t v = 0;
    bool over = false;
    for (char c : s) {
        const unsigned d = static_cast<unsigned char>(c) - unsigned{'0'};
        if (d > 9) return false;
        if (v > (limit - d) / 10) over = true;
        else v = v * 10 + d;
    }
    *mag = over ? limit : v;
    return true;
}

// spineTrace's keys: exactly the text decimal writing gives for an int64.
inline bool oldCanonicalDecimal(std::string_view s, std::int64_t& v) noexcept {
    std::size_t neg = !s.empty() && s[0] == '-';
    std::size_t digits = s.size() - neg;
    if (digits == 0 || digits > 19) return false;
    if (s[neg] == '0' && (digits > 1 || neg)) return false;
    std::uint64_t mag = 0;
    for (std::size_t i = neg; i < s.size(); ++i) {
        unsigned d = static_cast<unsigned char>(s[i]) - '0';
        if (d > 9) return false;
        mag = mag * 10 + d;
    }
    if (neg) {
        if (mag > (std::uint64_t{1} << 63)) return false;
        v = static_cast<std::int64_t>(0 - mag);
        return true;
    }
    if (mag > static_cast<std::uint64_t>(INT64_MAX)) return false;
    v = static_cast<std::int64_t>(mag);
    return true;
}

// pairCoords' fast path: at most 18 plain digits up to a tab or the end.
inline bool oldPlainDigits(const char*& p, const char* end, std::int64_t& v) noexcept {
    constexpr std::ptrdiff_t kMaxDigits = 18;
    const char* start = p;
    std::int64_t x = 0;
    while (p != end && *p != '\t') {
        const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (d > 9 || p - start == kMaxDigits) return false;
        x = x * 10 + d;
        ++p;
    }
    if (p == start) return false;
    v = x;
    return true;
}

}  // namespace spine::model
