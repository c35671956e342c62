#include "listing.hpp"

#include <algorithm>

#include "decimal.hpp"
#include "homblock.hpp"
#include "text.hpp"

namespace spine::plot {

bool readMagnitude(std::string_view s, std::uint64_t* mag) noexcept {
    std::int64_t v;
    if (!readDecimal(s, v)) return false;
    *mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return true;
}

LineCheck parseListingLine(std::string_view line, Row& row, std::string& scratch) {
    LineCheck check;
    std::string_view f[kListingFields];
    const std::size_t n = splitTabs(line, f, kListingFields);
    if (n < kListingFields) {
        check.fault = LineCheck::Fault::TooFewFields;
        check.fields = n;
        return check;
    }
    // The last three fields, found from the end: at least nine fields means at
    // least eight tabs, so these three tabs all lie after the sixth field.
    const std::size_t t3 = line.rfind('\t');
    const std::size_t t2 = line.rfind('\t', t3 - 1);
    const std::size_t t1 = line.rfind('\t', t2 - 1);
    const std::string_view circ1 = line.substr(t1 + 1, t2 - t1 - 1);
    const std::string_view circ2 = line.substr(t2 + 1, t3 - t2 - 1);

    // Field numbers (1-based) of the numbers, in the order they are checked.
    const std::string_view numbers[6] = {f[0], f[1], f[3], f[4], circ1, circ2};
    std::uint64_t value[6];
    constexpr std::size_t fieldNo[4] = {1, 2, 4, 5};
    for (std::size_t i = 0; i < 6; ++i) {
        if (readMagnitude(numbers[i], &value[i])) continue;
        check.fault = LineCheck::Fault::NotANumber;
        if (i < 4) {
            check.badField = fieldNo[i];
        } else {
            // Counting the tabs is only needed to name the field.
            check.fields = countFields(line);
            check.badField = check.fields - (i == 4 ? 2 : 1);
        }
        return check;
    }

    // Each row is drawn from its lower to its higher genome-1 end. A forward
    // block pairs that with its lower genome-2 end, so its segment rises; a block
    // reverse-complemented in genome 2 pairs it with the higher one and falls.
    // (The ends come in that order from pairCoords; ordering them here keeps the
    // picture right for a row written the other way round.)
    row.x0 = std::min(value[0], value[1]);
    row.x1 = std::max(value[0], value[1]);
    row.reverse = f[3][0] == '-';
    const std::uint64_t low2 = std::min(value[2], value[3]), high2 = std::max(value[2], value[3]);
    row.y0 = row.reverse ? high2 : low2;
    row.y1 = row.reverse ? low2 : high2;
    row.circ1 = value[4];
    row.circ2 = value[5];
    row.ordinal = row.reverse ? 0 : genome2Ordinal(f[5], scratch);
    row.label = line.substr(t3 + 1);
    return check;
}

std::string_view fieldRole(std::size_t field, std::size_t fieldCount) noexcept {
    if (fieldCount >= kListingFields) {
        if (field == fieldCount - 2) return "the circular genome-1 number";
        if (field == fieldCount - 1) return "the circular genome-2 number";
        if (field == fieldCount) return "the label";
    }
    switch (field) {
        case 1: return "the genome-1 start";
        case 2: return "the genome-1 end";
        case 4: return "the genome-2 start";
        case 5: return "the genome-2 end";
        default: return "a field";
    }
}

}  // namespace spine::plot
