// A backbone listing row (common/listingrow.hpp reads and checks it) reduced
// to what the plot draws.
#pragma once

#include <cstdint>
#include <string_view>

#include "listingrow.hpp"

namespace spine::plot {

// One listing row as the plot draws it. Positions are magnitudes: the sign of a
// genome-2 position only says that the block is reversed.
struct Row {
    std::uint64_t x0 = 0, x1 = 0;  // genome-1 ends, x0 <= x1
    std::uint64_t y0 = 0, y1 = 0;  // genome-2 ends drawn against x0 and x1
    std::uint64_t circ1 = 0, circ2 = 0;
    bool reverse = false;  // the genome-2 start carries a "-"
    std::string_view label;
};

// The row as the plot draws it. Each row goes from its lower to its higher
// genome-1 end. A forward block pairs that with its lower genome-2 end, so its
// segment rises; a block reverse-complemented in genome 2 pairs it with the
// higher one and falls. (The ends come in that order from pairCoords; ordering
// them here keeps the picture right for a row written the other way round.)
Row plotRow(const ListingRow& r) noexcept;

}  // namespace spine::plot
