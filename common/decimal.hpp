// Decimal reading and writing, and two's-complement int64 arithmetic.
//
// Coordinates in backbone files are plain signed integers. A field that is not a
// clean number reads as 0 and an out-of-range one saturates, silently: the tools
// must never stop on a stray column title or an odd value.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace spine {

// Optional '+' or '-', then one or more ASCII digits, nothing else; otherwise 0.
// Values beyond the int64 range give the nearest bound.
std::int64_t parseDecimal(std::string_view s) noexcept;

// Writes v in plain decimal ("-" for negatives, no '+', no leading zeros) into
// buf, which must hold at least kMaxDecimalLen bytes; returns the length.
inline constexpr int kMaxDecimalLen = 20;
int formatDecimal(std::int64_t v, char* buf) noexcept;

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

// Out-of-line part of parseWholeNumber, for texts of more than 18 digits.
bool parseLongWholeNumber(std::string_view s, std::int64_t& v) noexcept;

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

// A whole number: optional '+' or '-', then one or more ASCII digits, nothing
// else. Stores its value in v (beyond the int64 range: the nearest bound) and
// returns true; returns false, leaving v alone, for any other text. Listings
// hold tens of millions of numbers: the usual ones are read inline, eight
// digits at a time.
inline bool parseWholeNumber(std::string_view s, std::int64_t& v) noexcept {
    std::size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        i = 1;
    }
    const std::size_t digits = s.size() - i;
    if (digits == 0) return false;
    if (digits > 18) return parseLongWholeNumber(s, v);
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
