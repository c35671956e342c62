// Reading the backbone listing that spineTrace writes, one row at a time.
//
// A listing row is a HomBlk row (genome-1 start, end, "1_HomBlock_" + ordinal,
// genome-2 start, end, "2_HomBlock_" + ordinal; genome-2 ends carry a leading "-"
// for a block reverse-complemented in genome 2) followed by the circular genome-1
// number, the circular genome-2 number and the label. spineTrace keeps every
// field of the HomBlk line, so a row may have more than six leading fields: the
// circular numbers and the label are always the last three.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace spine::plot {

inline constexpr std::size_t kListingFields = 9;

// One listing row, reduced to what the plot needs. Positions are magnitudes:
// the sign of a genome-2 position only says that the block is reversed.
struct Row {
    std::uint64_t x0 = 0, x1 = 0;  // genome-1 ends, x0 <= x1
    std::uint64_t y0 = 0, y1 = 0;  // genome-2 ends drawn against x0 and x1
    std::uint64_t circ1 = 0, circ2 = 0;
    std::int64_t ordinal = 0;  // genome-2 ordinal, from the sixth field
    bool reverse = false;      // the genome-2 start carries a "-"
    std::string_view label;
};

struct LineCheck {
    enum class Fault { None, TooFewFields, NotANumber };
    Fault fault = Fault::None;
    std::size_t fields = 0;    // TooFewFields: how many the line has
    std::size_t badField = 0;  // NotANumber: 1-based field number
};

// Reads a whole number: optional '+' or '-', then one or more ASCII digits,
// nothing else. Stores its magnitude in *mag, limited as parseDecimal limits
// the value (to 2^63 - 1 above zero, 2^63 below), and tells whether the text
// was a whole number.
bool readMagnitude(std::string_view s, std::uint64_t* mag) noexcept;

// |v| without overflow (the magnitude of INT64_MIN is 2^63).
constexpr std::uint64_t magnitude(std::int64_t v) noexcept {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Splits and checks one line; fills row when the line is a listing line. The
// label view points into line. scratch is working space for odd block names.
LineCheck parseListingLine(std::string_view line, Row& row, std::string& scratch);

// What a numbered field holds, for messages ("the genome-1 start").
std::string_view fieldRole(std::size_t field, std::size_t fieldCount) noexcept;

// The figures of the title line.
struct Summary {
    std::uint64_t rows = 0;
    std::uint64_t collinearBlocks = 0;
    std::uint64_t backboneBlocks = 0;
    std::uint64_t reverseRows = 0;
    std::uint64_t alignedBp = 0;   // genome-1 length of all rows (saturating)
    std::uint64_t backboneBp = 0;  // genome-1 length of backbone rows (saturating)
};

// Adds without wrapping: hostile coordinates may sum past 2^64.
constexpr std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) noexcept {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Genome-1 length of a row: both ends count.
constexpr std::uint64_t rowLength(const Row& r) noexcept {
    const std::uint64_t span = r.x1 >= r.x0 ? r.x1 - r.x0 : r.x0 - r.x1;
    return saturatingAdd(span, 1);
}

}  // namespace spine::plot
