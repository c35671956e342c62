#include "decimal.hpp"

#include <algorithm>

namespace spine {

namespace {
constexpr std::uint64_t kTwo63 = std::uint64_t{1} << 63;
}  // namespace

bool readDecimal(std::string_view s, std::int64_t& v) noexcept {
    const char* p = s.data();
    const char* const end = p + s.size();
    bool neg = false;
    if (p != end && (*p == '+' || *p == '-')) {
        neg = *p == '-';
        ++p;
    }
    if (p == end) return false;
    std::uint64_t mag = 0;
    if (end - p <= 18) {
        // Cannot overflow: the usual field, kept to the tightest loop, which
        // measures faster here than from_chars.
        if (scanDigits(p, end, mag) != end) return false;
    } else {
        // The magnitude, unsigned: from_chars then takes no sign, so "+-5" and
        // "--5" are junk. Out of range means every byte was a digit (ptr reached
        // the end): the value saturates.
        const auto [ptr, ec] = std::from_chars(p, end, mag);
        if (ec == std::errc::invalid_argument || ptr != end) return false;
        if (ec == std::errc::result_out_of_range) mag = kTwo63;
        mag = std::min(mag, neg ? kTwo63 : kTwo63 - 1);
    }
    v = static_cast<std::int64_t>(neg ? 0 - mag : mag);
    return true;
}

bool readCanonicalDecimal(std::string_view s, std::int64_t& v) noexcept {
    const char* p = s.data();
    const char* const end = p + s.size();
    const bool neg = p != end && *p == '-';
    if (neg) ++p;
    // No leading zeros, no "-0": only "0" itself starts with a zero.
    if (p == end || (*p == '0' && (end - p > 1 || neg))) return false;
    std::uint64_t mag;
    const auto [ptr, ec] = std::from_chars(p, end, mag);
    if (ec != std::errc() || ptr != end || mag > (neg ? kTwo63 : kTwo63 - 1)) return false;
    v = static_cast<std::int64_t>(neg ? 0 - mag : mag);
    return true;
}

int formatDecimal(std::int64_t v, char* buf) noexcept {
    auto r = std::to_chars(buf, buf + kMaxDecimalLen, v);
    return static_cast<int>(r.ptr - buf);
}

void appendUnsigned(std::string& s, std::uint64_t v) {
    char buf[24];
    char* p = buf + sizeof buf;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    s.append(p, static_cast<std::size_t>(buf + sizeof buf - p));
}

void appendSigned(std::string& s, std::int64_t v) {
    char buf[kMaxDecimalLen];
    s.append(buf, static_cast<std::size_t>(formatDecimal(v, buf)));
}

bool parseCount(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& v) noexcept {
    const char* end = s.data() + s.size();
    std::int64_t n = 0;
    if (s.empty() || std::from_chars(s.data(), end, n).ptr != end || n < lo || n > hi) return false;
    v = n;
    return true;
}

void appendFraction(std::string& s, Wide num, Wide den, int decimals) {
    Wide scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const bool negative = num < 0;
    const Wide mag = negative ? -num : num;
    // Half away from zero: (2 * mag * scale + den) / (2 * den).
    const Wide q = (2 * mag * scale + den) / (2 * den);
    if (negative && q != 0) s += '-';
    appendUnsigned(s, static_cast<std::uint64_t>(q / scale));
    if (decimals == 0) return;
    s += '.';
    std::string frac;
    appendUnsigned(frac, static_cast<std::uint64_t>(q % scale));
    s.append(static_cast<std::size_t>(decimals) - frac.size(), '0');
    s += frac;
}

}  // namespace spine
