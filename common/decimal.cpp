#include "decimal.hpp"

#include <charconv>
#include <limits>

namespace spine {

std::int64_t parseDecimal(std::string_view s) noexcept {
    std::size_t i = 0;
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        i = 1;
    }
    if (i == s.size()) return 0;
    if (s.size() - i <= 18) {  // cannot overflow: the usual case, kept tight
        std::int64_t v = 0;
        for (; i < s.size(); ++i) {
            unsigned d = static_cast<unsigned char>(s[i]) - '0';
            if (d > 9) return 0;
            v = v * 10 + static_cast<std::int64_t>(d);
        }
        return neg ? -v : v;
    }
    // Accumulate the magnitude; once it passes 2^63 the value is saturated, but the
    // rest must still be digits for the field to count as a number at all.
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    std::uint64_t mag = 0;
    bool over = false;
    for (; i < s.size(); ++i) {
        unsigned d = static_cast<unsigned char>(s[i]) - '0';
        if (d > 9) return 0;
        if (!over) {
            if (mag > (limit - d) / 10) {
                over = true;
            } else {
                mag = mag * 10 + d;
            }
        }
    }
    if (neg) {
        if (over || mag >= limit) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(mag);
    }
    if (over || mag >= limit) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(mag);
}

int formatDecimal(std::int64_t v, char* buf) noexcept {
    auto r = std::to_chars(buf, buf + kMaxDecimalLen, v);
    return static_cast<int>(r.ptr - buf);
}

}  // namespace spine

namespace spine {

bool parseLongWholeNumber(std::string_view s, std::int64_t& v) noexcept {
    std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (i == s.size()) return false;
    for (std::size_t k = i; k < s.size(); ++k)
        if (static_cast<unsigned>(static_cast<unsigned char>(s[k]) - '0') > 9) return false;
    v = parseDecimal(s);
    return true;
}

}  // namespace spine
