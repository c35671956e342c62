#include "listing.hpp"

#include <algorithm>

#include "decimal.hpp"
#include "listingrow.hpp"

namespace spine::plot {

bool readMagnitude(std::string_view s, std::uint64_t* mag) noexcept {
    std::int64_t v;
    if (!readDecimal(s, v)) return false;
    *mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return true;
}

LineCheck parseListingLine(std::string_view line, Row& row, std::string& scratch) {
    // The row as every listing reader splits and checks it (common/listingrow),
    // then reduced to what the picture needs.
    ListingRow r;
    const ListingCheck c = parseListingRow(line, r, scratch);
    LineCheck check;
    check.fields = c.fields;
    check.badField = c.badField;
    if (c.fault != ListingCheck::Fault::None) {
        check.fault = c.fault == ListingCheck::Fault::TooFewFields ? LineCheck::Fault::TooFewFields
                                                                  : LineCheck::Fault::NotANumber;
        return check;
    }
    // Each row is drawn from its lower to its higher genome-1 end. A forward
    // block pairs that with its lower genome-2 end, so its segment rises; a block
    // reverse-complemented in genome 2 pairs it with the higher one and falls.
    // (The ends come in that order from pairCoords; ordering them here keeps the
    // picture right for a row written the other way round.)
    const std::uint64_t a1 = magnitude(r.start1), b1 = magnitude(r.end1);
    const std::uint64_t a2 = magnitude(r.start2), b2 = magnitude(r.end2);
    row.x0 = std::min(a1, b1);
    row.x1 = std::max(a1, b1);
    row.reverse = r.reverse;
    const std::uint64_t low2 = std::min(a2, b2), high2 = std::max(a2, b2);
    row.y0 = row.reverse ? high2 : low2;
    row.y1 = row.reverse ? low2 : high2;
    row.circ1 = magnitude(r.circ1);
    row.circ2 = magnitude(r.circ2);
    row.ordinal = row.reverse ? 0 : r.ordinal;
    row.label = r.label;
    return check;
}

std::string_view fieldRole(std::size_t field, std::size_t fieldCount) noexcept {
    return listingFieldRole(field, fieldCount);
}

}  // namespace spine::plot
