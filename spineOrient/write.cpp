// The oriented backbone and the map.
#include <algorithm>

#include "listingrow.hpp"
#include "orient.hpp"

namespace spine::orient {

using backbone::hasGenome2;

namespace {

// New ends of a genome-2 segment (a, b as written, magnitudes; reversed when
// negative) that lies within one unit.
std::pair<std::int64_t, std::int64_t> moveSegment(const Layout& lay, std::int64_t a, std::int64_t b, bool negative) {
    const Layout::Unit& u = lay.units[lay.unitAt(std::min(a, b))];
    const std::int64_t ma = lay.map(a), mb = lay.map(b);
    // In a turned unit the ends swap (the left end stays the smaller) and the
    // segment's strand flips.
    if (u.turned) {
        return negative ? std::pair{mb, ma} : std::pair{-mb, -ma};
    }
    return negative ? std::pair{-ma, -mb} : std::pair{ma, mb};
}

}  // namespace

void writeBackbone(const Backbone& bb, const Layout& lay, Output& out) {
    std::vector<std::pair<std::int64_t, std::int64_t>> pieces;
    for (const Backbone::Item& it : bb.items) {
        const std::string_view text(bb.text.data() + it.textAt, it.textLen);
        const Row& row = it.row;
        if (it.header || !hasGenome2(row)) {
            out.put(text);
            out.put('\n');
            continue;
        }
        const std::int64_t a = static_cast<std::int64_t>(magnitude(row.l2));
        const std::int64_t b = static_cast<std::int64_t>(magnitude(row.r2));
        const bool negative = row.l2 < 0;
        pieces.clear();
        const std::size_t ua = lay.unitAt(std::min(a, b)), ub = lay.unitAt(std::max(a, b));
        if (ua == ub) {
            pieces.push_back(moveSegment(lay, a, b, negative));
        } else {
            // Only a genome-2-only row can run across units (an aligned segment
            // joins the records it spans): it is cut at the unit boundaries.
            const std::int64_t lo = std::min(a, b), hi = std::max(a, b);
            for (std::size_t u = ua; u <= ub; ++u) {
                const Layout::Unit& unit = lay.units[u];
                const std::int64_t pLo = std::max(lo, unit.start);
                const std::int64_t pHi = std::min(hi, unit.start + unit.length - 1);
                if (pLo > pHi) continue;
                pieces.push_back(a <= b ? moveSegment(lay, pLo, pHi, negative) : moveSegment(lay, pHi, pLo, negative));
            }
            std::sort(pieces.begin(), pieces.end(), [](const auto& x, const auto& y) {
                return std::min(magnitude(x.first), magnitude(x.second)) <
                       std::min(magnitude(y.first), magnitude(y.second));
            });
        }
        for (const auto& [l2, r2] : pieces) {
            out.put(text);
            out.put('\t');
            out.putInt(l2);
            out.put('\t');
            out.putInt(r2);
            out.put('\n');
        }
    }
}

std::vector<orientmap::Entry> mapEntries(std::span<const Record> records, const Layout& lay) {
    std::vector<orientmap::Entry> entries(records.size());
    for (std::size_t r = 0; r < records.size(); ++r) {
        const Layout::Unit& u = lay.units[lay.unitOf[r]];
        entries[r] = orientmap::Entry{records[r].name,      records[r].length,      lay.recordStart[r],
                                      lay.recordNewStart(r), u.turned,              lay.recordForward[r],
                                      lay.recordReverse[r],  static_cast<std::int64_t>(u.number)};
    }
    return entries;
}

}  // namespace spine::orient
