// Decimal reading and writing, and two's-complement int64 arithmetic.
//
// Coordinates in backbone files are plain signed integers. A field that is not a
// clean number reads as 0 and an out-of-range one saturates, silently: the tools
// must never stop on a stray column title or an odd value.
//
// The readers share one family of rules: an optional sign, ASCII digits and
// nothing else, saturation at the int64 bounds instead of failure. Short fields,
// the bulk of every file, go through one tight digit loop (scanDigits); long ones
// and the strict canonical form through std::from_chars, which measures as fast
// there.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace spine {

// Optional '+' or '-', then one or more ASCII digits, nothing else: stores the
// value in v, the nearest int64 bound for one beyond the range, and returns
// true. Otherwise returns false and leaves v alone.
bool readDecimal(std::string_view s, std::int64_t& v) noexcept;

// The value of a field by readDecimal's rules; 0 for anything that is not a
// whole number.
inline std::int64_t parseDecimal(std::string_view s) noexcept {
    std::int64_t v = 0;
    readDecimal(s, v);
    return v;
}

// True when s is exactly the text formatDecimal writes for an int64 (no '+', no
// leading zeros, no "-0", within range); v is then its value.
bool readCanonicalDecimal(std::string_view s, std::int64_t& v) noexcept;

// The digit loop under the readers: adds the ASCII digits from p on to mag
// (mag * 10 + digit), stopping at the first other byte or at limit, and returns
// where it stopped. The caller keeps the count low enough not to overflow.
inline const char* scanDigits(const char* p, const char* limit, std::uint64_t& mag) noexcept {
    for (; p != limit; ++p) {
        const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (d > 9) break;
        mag = mag * 10 + d;
    }
    return p;
}

// Plain digits at the front of [p, end), at most 18 of them (so any value
// fits): stores their value in v and returns the end of the digits; nullptr
// when there is no digit at p or more than 18. For row readers that know the
// usual shape of a row and leave everything else to readDecimal.
inline const char* readPlainDigits(const char* p, const char* end, std::int64_t& v) noexcept {
    constexpr std::ptrdiff_t kMax = 18;
    std::uint64_t mag = 0;
    const char* q = scanDigits(p, end - p > kMax ? p + kMax + 1 : end, mag);
    if (q == p || q - p > kMax) return nullptr;
    v = static_cast<std::int64_t>(mag);
    return q;
}

// |v| as an unsigned number (exact for INT64_MIN too); the sign of a genome-2
// position only tells the strand.
constexpr std::uint64_t magnitude(std::int64_t v) noexcept {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// |a - b| without overflow.
constexpr std::uint64_t distance(std::int64_t a, std::int64_t b) noexcept {
    return a >= b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                  : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

// a + b, or 2^64 - 1 when the sum does not fit: lengths summed over hostile
// coordinates stop at the top instead of wrapping round.
constexpr std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) noexcept {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Writes v in plain decimal ("-" for negatives, no '+', no leading zeros) into
// buf, which must hold at least kMaxDecimalLen bytes; returns the length.
inline constexpr int kMaxDecimalLen = 20;
int formatDecimal(std::int64_t v, char* buf) noexcept;

// A count given on a command line or in a column of another tool's file
// (threads, a minimum length, a PAF position): an optional '-', ASCII digits
// and nothing else, within [lo, hi]. Unlike readDecimal it never saturates: a
// value beyond the int64 range is refused. v is left alone on failure.
bool parseCount(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& v) noexcept;

// Appends v in plain decimal (no '+', no leading zeros) to s.
void appendUnsigned(std::string& s, std::uint64_t v);
void appendSigned(std::string& s, std::int64_t v);

// Appends num/den (den > 0) with `decimals` decimals (0 to 18), rounded half
// away from zero: exact, whatever the magnitudes of 64-bit counts. The shares
// of a listing (backbone bp of aligned bp) are written this way everywhere.
__extension__ typedef __int128 Wide;
void appendFraction(std::string& s, Wide num, Wide den, int decimals = 4);
// part/whole (whole > 0) as a percentage with two decimals: the same rounding
// as the share with four decimals (0.7960 is 79.60).
inline void appendPercent(std::string& s, std::uint64_t part, std::uint64_t whole) {
    appendFraction(s, static_cast<Wide>(part) * 100, static_cast<Wide>(whole), 2);
}

// Wrapping arithmetic: the result is the two's-complement value modulo 2^64.
constexpr std::int64_t wrapAdd(std::int64_t a, std::int64_t b) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrapSub(std::int64_t a, std::int64_t b) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrapNeg(std::int64_t a) noexcept {
    return static_cast<std::int64_t>(0u - static_cast<std::uint64_t>(a));
}

}  // namespace spine

namespace spine {

static_assert(std::endian::native == std::endian::little, "eight digits are read as a little-endian word");

// Whether the 8 bytes of w (as loaded from memory) are all ASCII digits.
constexpr bool eightDigits(std::uint64_t w) noexcept {
    return ((w & 0xF0F0F0F0F0F0F0F0u) | (((w + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) ==
           0x3333333333333333u;
}

// The value of 8 ASCII digits loaded from memory (the first digit in the lowest
// byte): pairs, then fours, then all eight, in three multiplications.
constexpr std::uint64_t eightDigitValue(std::uint64_t w) noexcept {
    w = ((w & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
    w = ((w & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
    return ((w & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
}

// readDecimal, inline and eight digits at a time for fields of up to 18 digits
// (longer ones go to readDecimal itself): the same rules and results, for row
// readers of listings that hold tens of millions of numbers.
inline bool parseWholeNumber(std::string_view s, std::int64_t& v) noexcept {
    std::size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        i = 1;
    }
    const std::size_t digits = s.size() - i;
    if (digits == 0) return false;
    if (digits > 18) return readDecimal(s, v);
    std::uint64_t x = 0;
    for (; s.size() - i >= 8; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if (!eightDigits(w)) return false;
        x = x * 100000000u + eightDigitValue(w);
    }
    for (; i < s.size(); ++i) {
        const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(s[i])) - unsigned{'0'};
        if (d > 9) return false;
        x = x * 10 + d;
    }
    v = negative ? -static_cast<std::int64_t>(x) : static_cast<std::int64_t>(x);
    return true;
}

}  // namespace spine
