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

#include "listingrow.hpp"

namespace spine::plot {

inline constexpr std::size_t kListingFields = spine::kListingFields;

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

// Splits and checks one line; fills row when the line is a listing line. The
// label view points into line. scratch is working space for odd block names.
LineCheck parseListingLine(std::string_view line, Row& row, std::string& scratch);

// What a numbered field holds, for messages ("the genome-1 start").
std::string_view fieldRole(std::size_t field, std::size_t fieldCount) noexcept;

}  // namespace spine::plot
