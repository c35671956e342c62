#include "svgtext.hpp"

#include <cmath>

#include "decimal.hpp"

namespace spine::plot {

namespace {

constexpr std::string_view kEllipsis = "\xe2\x80\xa6";

// Length of the valid, displayable UTF-8 character at s[i], or 0 when the byte
// at s[i] must be escaped.
std::size_t displayableAt(std::string_view s, std::size_t i) noexcept {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    const std::size_t left = s.size() - i;
    const auto cont = [&](std::size_t k) { return k < left && (byte(i + k) & 0xc0) == 0x80; };
    if (b < 0x80) return (b >= 0x20 && b != 0x7f) ? 1 : 0;
    if (b >= 0xc2 && b <= 0xdf) {
        if (!cont(1)) return 0;
        return (b == 0xc2 && byte(i + 1) < 0xa0) ? 0 : 2;  // C1 controls U+0080..U+009F
    }
    if (b >= 0xe0 && b <= 0xef) {
        if (!cont(1) || !cont(2)) return 0;
        const unsigned char b1 = byte(i + 1);
        if (b == 0xe0 && b1 < 0xa0) return 0;  // overlong
        if (b == 0xed && b1 >= 0xa0) return 0;  // UTF-16 surrogates
        if (b == 0xef && b1 == 0xbf && byte(i + 2) >= 0xbe) return 0;  // U+FFFE, U+FFFF
        return 3;
    }
    if (b >= 0xf0 && b <= 0xf4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        const unsigned char b1 = byte(i + 1);
        if (b == 0xf0 && b1 < 0x90) return 0;  // overlong
        if (b == 0xf4 && b1 >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

void appendEscapedChar(std::string& out, std::string_view s, std::size_t i, std::size_t len) {
    if (len == 0) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(s[i]);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
        return;
    }
    switch (s[i]) {
        case '&': out += "&amp;"; return;
        case '<': out += "&lt;"; return;
        case '>': out += "&gt;"; return;
        case '"': out += "&quot;"; return;
        case '\'': out += "&apos;"; return;
        default: out.append(s.substr(i, len));
    }
}

}  // namespace

std::size_t appendXmlText(std::string& out, std::string_view bytes, std::size_t maxChars) {
    if (maxChars == 0) return 0;
    // First the width, to know whether the text has to be cut.
    std::size_t width = 0;
    for (std::size_t i = 0; i < bytes.size() && width <= maxChars;) {
        const std::size_t len = displayableAt(bytes, i);
        width += len ? 1 : 4;
        i += len ? len : 1;
    }
    const std::size_t room = width <= maxChars ? width : maxChars - 1;
    std::size_t used = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t len = displayableAt(bytes, i);
        const std::size_t w = len ? 1 : 4;
        if (used + w > room) break;
        appendEscapedChar(out, bytes, i, len);
        used += w;
        i += len ? len : 1;
    }
    if (width <= maxChars) return used;
    out += kEllipsis;
    return used + 1;
}

void appendGrouped(std::string& out, std::uint64_t v) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (n > 0) {
        out += digits[--n];
        if (n > 0 && n % 3 == 0) out += ',';
    }
}

void appendTenths(std::string& out, std::int64_t tenths) {
    const std::uint64_t m = magnitude(tenths);
    if (tenths < 0) out += '-';
    appendUnsigned(out, m / 10);
    if (m % 10) {
        out += '.';
        out += static_cast<char>('0' + m % 10);
    }
}

std::int64_t toTenths(double x) noexcept {
    // Every coordinate lies within the picture; the clamp only keeps a bad
    // value from being undefined behaviour.
    if (!(x > -1e9)) return -10000000000;
    if (x > 1e9) return 10000000000;
    return static_cast<std::int64_t>(std::llround(x * 10));
}

namespace {

// The smallest step of the form 1, 2 or 5 times a power of ten that divides
// [0, max] into at most six intervals (so at most seven ticks).
std::uint64_t niceStep(std::uint64_t max, int& power) {
    std::uint64_t scale = 1;
    for (power = 0;; ++power, scale *= 10) {
        for (std::uint64_t m : {1u, 2u, 5u}) {
            // Stops at 5 * 10^18 at the latest: 2^64 / (5 * 10^18) < 4.
            if (max / (m * scale) <= 6 && (max / (m * scale) < 6 || max % (m * scale) == 0)) return m * scale;
        }
    }
}

Axis makeAxis(std::uint64_t max, std::uint64_t unit, int unitPower, std::string_view name) {
    Axis a;
    int power = 0;
    a.step = niceStep(max, power);
    a.unit = unit;
    a.unitName = name;
    a.decimals = unitPower > power ? unitPower - power : 0;
    return a;
}

}  // namespace

Axis genomeAxis(std::uint64_t max) {
    // Up to exabases, so that even the largest 64-bit position has a short label.
    static constexpr std::string_view kNames[] = {"bp", "kb", "Mb", "Gb", "Tb", "Pb", "Eb"};
    std::uint64_t unit = 1;
    int power = 0;
    while (power < 18 && max / 1000 >= unit) {
        unit *= 1000;
        power += 3;
    }
    return makeAxis(max, unit, power, kNames[power / 3]);
}

Axis countAxis(std::uint64_t max) {
    // Plain numbers while their labels stay short enough ("8,000,000").
    if (max < 10000000) return makeAxis(max, 1, 0, "");
    static constexpr std::string_view kNames[] = {"millions", "billions", "trillions", "quadrillions", "quintillions"};
    std::uint64_t unit = 1000000;
    int power = 6;
    while (power < 18 && max / 1000 >= unit) {
        unit *= 1000;
        power += 3;
    }
    return makeAxis(max, unit, power, kNames[(power - 6) / 3]);
}

std::string tickLabel(const Axis& axis, std::uint64_t value) {
    std::string s;
    if (value == 0) return "0";
    // value / unit, to axis.decimals places: value is a multiple of the step,
    // so nothing is lost.
    std::uint64_t scale = 1;
    for (int i = 0; i < axis.decimals; ++i) scale *= 10;
    const std::uint64_t q = value / (axis.unit / scale);
    appendGrouped(s, q / scale);
    if (axis.decimals > 0) {
        std::string frac;
        appendUnsigned(frac, q % scale);
        s += '.';
        s.append(static_cast<std::size_t>(axis.decimals) - frac.size(), '0');
        s += frac;
    }
    return s;
}

}  // namespace spine::plot
