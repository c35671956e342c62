/*
 * Reduces a listing row to unsigned plot coordinates, ordering the ends so that direction shows
 * only as slope.
 */
#include "listing.hpp"

#include <algorithm>

namespace spine::plot {

Row plotRow(const ListingRow& r) noexcept {
    Row row;
    const std::uint64_t a1 = magnitude(r.start1), b1 = magnitude(r.end1);
    const std::uint64_t a2 = magnitude(r.start2), b2 = magnitude(r.end2);
    row.x0 = std::min(a1, b1);
    row.x1 = std::max(a1, b1);
    row.reverse = r.reverse;
    const std::uint64_t low2 = std::min(a2, b2), high2 = std::max(a2, b2);
    // A reverse row with genome-2 ends 500 and 900 gets y0 = 900, y1 = 500.
    row.y0 = row.reverse ? high2 : low2;
    row.y1 = row.reverse ? low2 : high2;
    row.circ1 = magnitude(r.circ1);
    row.circ2 = magnitude(r.circ2);
    row.label = r.label;
    return row;
}

}  // namespace spine::plot
