// Text for the SVG: escaping of input bytes, numbers, axis ticks.
//
// File names and block labels are arbitrary bytes. They reach the picture only
// through appendXmlText, so the document stays well-formed XML 1.0 in UTF-8
// whatever they hold. Numbers are formatted by hand: the picture must not depend
// on the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace spine::plot {

// Appends bytes as XML character data, safe in element text and in attribute
// values: & < > " ' become references. Valid UTF-8 passes through; every byte
// that is not part of a valid UTF-8 character, and every control character
// (which XML 1.0 forbids or a reader would not see: tab, CR, DEL, C0 and C1
// controls, U+FFFE, U+FFFF), is written as the four characters "\xHH". A text
// wider than maxChars characters (an escape counts four) is cut to maxChars - 1
// of them and ends in "…" (U+2026). Returns the number of characters written,
// for estimating the width of the text.
std::size_t appendXmlText(std::string& out, std::string_view bytes, std::size_t maxChars = SIZE_MAX);

// Decimal with thousands separators: 1234567 -> "1,234,567".
void appendGrouped(std::string& out, std::uint64_t v);

// A value given in tenths, with one decimal; ".0" is left out: 125 -> "12.5",
// -30 -> "-3".
void appendTenths(std::string& out, std::int64_t tenths);

// x rounded to tenths, the precision of every coordinate in the picture.
std::int64_t toTenths(double x) noexcept;

// A coordinate or length in pixels, rounded to tenths: 12.46 -> "12.5".
inline void appendCoord(std::string& out, double px) { appendTenths(out, toTenths(px)); }
// A whole number of pixels (layout positions and sizes, far from any limit).
inline void appendWhole(std::string& out, std::int64_t px) { appendTenths(out, px * 10); }

// Tick placement on an axis from 0 to max: ticks at every multiple of step up
// to max, labelled in unit (a power of 1000) with a fixed number of decimals.
struct Axis {
    std::uint64_t step = 1;
    std::uint64_t unit = 1;
    std::string_view unitName;  // "bp", "kb", "Mb", ...; "millions", ...; empty for plain counts
    int decimals = 0;
};

// Genome positions: the largest unit not above max, so a 16.6 kb genome reads
// in kb and a 4.9 Mb one in Mb.
Axis genomeAxis(std::uint64_t max);
// Counts (circular numbers): plain whole numbers below 10^7, then in millions,
// billions and so on.
Axis countAxis(std::uint64_t max);

// The label of the tick at value (a multiple of the step): "0", "2.5", "1,000".
std::string tickLabel(const Axis& axis, std::uint64_t value);

}  // namespace spine::plot
