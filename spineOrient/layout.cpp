// Where every record of genome 2 goes: units, turns and order.
#include <algorithm>

#include "listingrow.hpp"
#include "orient.hpp"

namespace spine::orient {

using backbone::hasGenome1;
using backbone::hasGenome2;

namespace {

// bp sums saturate: overlapping rows of a hostile file could sum past int64,
// and a saturated vote still turns and orders a unit sensibly.
constexpr std::int64_t satAdd(std::int64_t a, std::int64_t b) noexcept {
    return a > INT64_MAX - b ? INT64_MAX : a + b;
}
constexpr std::int64_t satMul(std::int64_t a, std::int64_t b) noexcept {
    return a != 0 && b > INT64_MAX / a ? INT64_MAX : a * b;
}

// A genome-1 segment is reversed when its ends carry the minus sign (both ends
// have one sign: rows are checked as they are read).
bool reverse1(const Row& r) noexcept { return r.l1 < 0; }

// The genome-1 position a row is ordered by: its absolute left end.
std::uint64_t genome1Position(const Row& r) noexcept { return magnitude(r.l1); }

}  // namespace

std::size_t Layout::unitAt(std::int64_t x) const {
    // The last record starting at or before x; a record of length 0 shares its
    // start with the next one, which is the one that holds x.
    const auto it = std::upper_bound(recordStart.begin(), recordStart.end(), x);
    return unitOf[static_cast<std::size_t>(it - recordStart.begin()) - 1];
}

std::int64_t Layout::map(std::int64_t x) const {
    const Unit& u = units[unitAt(x)];
    const std::int64_t p = x - u.start + 1;
    return u.turned ? u.newStart + u.length - p : u.newStart + p - 1;
}

std::int64_t Layout::recordNewStart(std::size_t r) const {
    const Unit& u = units[unitOf[r]];
    const std::int64_t offset = recordStart[r] - u.start;
    const std::int64_t length = (r + 1 < recordStart.size() ? recordStart[r + 1] : total + 1) - recordStart[r];
    return u.turned ? u.newStart + u.length - (offset + length) : u.newStart + offset;
}

void clipAtRecordEnds(Backbone& bb, std::span<const Record> records) {
    if (records.size() < 2) return;
    std::vector<std::int64_t> start(records.size() + 1);
    start[0] = 1;
    for (std::size_t r = 0; r < records.size(); ++r) start[r + 1] = start[r] + records[r].length;
    auto recordAt = [&](std::int64_t x) {
        return static_cast<std::size_t>(std::upper_bound(start.begin(), start.end() - 1, x) - start.begin()) - 1;
    };
    for (Backbone::Item& it : bb.items) {
        Row& row = it.row;
        if (it.header || !hasGenome1(row) || !hasGenome2(row)) continue;
        const std::int64_t a = static_cast<std::int64_t>(magnitude(row.l2));
        const std::int64_t b = static_cast<std::int64_t>(magnitude(row.r2));
        std::int64_t lo = std::min(a, b), hi = std::max(a, b);
        if (recordAt(lo) == recordAt(hi)) continue;
        // The part in the record of the left end, then the part in the record
        // of the right end (both ends lie in records: rows were checked).
        const std::int64_t first = start[recordAt(lo) + 1] - lo;
        if (first < kOverhang && first < hi - lo + 1 - first) lo += first;
        if (recordAt(lo) != recordAt(hi)) {
            const std::int64_t last = hi - start[recordAt(hi)] + 1;
            if (last < kOverhang && last < hi - lo + 1 - last) hi -= last;
        }
        const std::int64_t sign = row.l2 < 0 ? -1 : 1;
        row.l2 = sign * (a <= b ? lo : hi);
        row.r2 = sign * (a <= b ? hi : lo);
    }
}

Layout planLayout(const Backbone& bb, std::span<const Record> records, const Options& opt) {
    Layout lay;
    const std::size_t n = records.size();
    lay.recordStart.resize(n);
    std::int64_t pos = 1;
    for (std::size_t r = 0; r < n; ++r) {
        lay.recordStart[r] = pos;
        pos += records[r].length;
    }
    lay.total = pos - 1;
    auto recordAt = [&](std::int64_t x) {
        const auto it = std::upper_bound(lay.recordStart.begin(), lay.recordStart.end(), x);
        return static_cast<std::size_t>(it - lay.recordStart.begin()) - 1;
    };

    // Records that one aligned segment spans join into one unit: mark, for each
    // record, how many segments run on into the next record.
    std::vector<std::int64_t> runOn(n + 1, 0);
    for (const Backbone::Item& it : bb.items) {
        if (it.header || !hasGenome1(it.row) || !hasGenome2(it.row)) continue;
        const std::int64_t a = static_cast<std::int64_t>(magnitude(it.row.l2));
        const std::int64_t b = static_cast<std::int64_t>(magnitude(it.row.r2));
        const std::size_t ra = recordAt(std::min(a, b)), rb = recordAt(std::max(a, b));
        if (ra < rb) {
            ++runOn[ra];
            --runOn[rb];
        }
    }
    lay.unitOf.resize(n);
    std::int64_t open = 0;
    for (std::size_t r = 0; r < n; ++r) {
        if (r == 0 || open == 0) {
            Layout::Unit u;
            u.firstRecord = r;
            u.start = lay.recordStart[r];
            lay.units.push_back(u);
        }
        Layout::Unit& u = lay.units.back();
        u.lastRecord = r;
        u.length += records[r].length;
        lay.unitOf[r] = lay.units.size() - 1;
        open += runOn[r];
    }

    // Forward and reverse bp: per unit for the votes, per record (each row's
    // genome-2 segment clipped to the record) for the map. Records wholly inside
    // a segment are counted through a running sum, so a long segment costs two
    // steps, not one per record.
    lay.recordForward.assign(n, 0);
    lay.recordReverse.assign(n, 0);
    std::vector<std::int64_t> insideFwd(n + 1, 0), insideRev(n + 1, 0);
    for (const Backbone::Item& it : bb.items) {
        if (it.header || !hasGenome1(it.row) || !hasGenome2(it.row)) continue;
        const Row& row = it.row;
        const std::int64_t a = static_cast<std::int64_t>(magnitude(row.l2));
        const std::int64_t b = static_cast<std::int64_t>(magnitude(row.r2));
        const std::int64_t lo = std::min(a, b), hi = std::max(a, b);
        const bool agree = reverse1(row) == (row.l2 < 0);
        const std::size_t ra = recordAt(lo), rb = recordAt(hi);
        Layout::Unit& u = lay.units[lay.unitOf[ra]];
        std::int64_t& vote = agree ? u.forwardBp : u.reverseBp;
        vote = satAdd(vote, hi - lo + 1);
        auto& rec = agree ? lay.recordForward : lay.recordReverse;
        if (ra == rb) {
            rec[ra] = satAdd(rec[ra], hi - lo + 1);
        } else {
            rec[ra] = satAdd(rec[ra], lay.recordStart[ra] + records[ra].length - lo);
            rec[rb] = satAdd(rec[rb], hi - lay.recordStart[rb] + 1);
            auto& inside = agree ? insideFwd : insideRev;
            ++inside[ra + 1];
            --inside[rb];
        }
    }
    std::int64_t inF = 0, inR = 0;
    for (std::size_t r = 0; r < n; ++r) {
        inF += insideFwd[r];
        inR += insideRev[r];
        lay.recordForward[r] = satAdd(lay.recordForward[r], satMul(inF, records[r].length));
        lay.recordReverse[r] = satAdd(lay.recordReverse[r], satMul(inR, records[r].length));
    }
    for (Layout::Unit& u : lay.units) u.turned = u.reverseBp > u.forwardBp;

    // The new order.
    std::vector<std::size_t> order(lay.units.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (!opt.flipOnly && n > 1) {
        struct Hit {
            std::size_t unit;
            std::uint64_t pos1;
            std::int64_t len2;
            std::size_t row;
        };
        std::vector<Hit> hits;
        for (std::size_t i = 0; i < bb.items.size(); ++i) {
            const Backbone::Item& it = bb.items[i];
            if (it.header || !hasGenome1(it.row) || !hasGenome2(it.row)) continue;
            const std::int64_t a = static_cast<std::int64_t>(magnitude(it.row.l2));
            const std::int64_t b = static_cast<std::int64_t>(magnitude(it.row.r2));
            hits.push_back(Hit{lay.unitOf[recordAt(std::min(a, b))], genome1Position(it.row),
                               std::max(a, b) - std::min(a, b) + 1, i});
        }
        std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
            if (x.unit != y.unit) return x.unit < y.unit;
            if (x.pos1 != y.pos1) return x.pos1 < y.pos1;
            return x.row < y.row;
        });
        // Each unit's place: the genome-1 position at which its rows, in genome-1
        // order, reach half of its aligned bp.
        std::vector<std::pair<std::uint64_t, std::size_t>> placed;
        for (std::size_t i = 0; i < hits.size();) {
            const std::size_t unit = hits[i].unit;
            const Layout::Unit& u = lay.units[unit];
            const std::int64_t all = satAdd(u.forwardBp, u.reverseBp);
            const std::int64_t half = all / 2 + all % 2;
            std::int64_t sum = 0;
            std::uint64_t at = hits[i].pos1;
            bool found = false;
            for (; i < hits.size() && hits[i].unit == unit; ++i) {
                sum = satAdd(sum, hits[i].len2);
                if (!found && sum >= half) {
                    at = hits[i].pos1;
                    found = true;
                }
            }
            placed.emplace_back(at, unit);
        }
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<char> isPlaced(lay.units.size(), 0);
        std::size_t k = 0;
        for (const auto& p : placed) {
            order[k++] = p.second;
            isPlaced[p.second] = 1;
        }
        for (std::size_t u = 0; u < lay.units.size(); ++u)
            if (!isPlaced[u]) order[k++] = u;
    }
    std::int64_t next = 1;
    for (std::size_t k = 0; k < order.size(); ++k) {
        Layout::Unit& u = lay.units[order[k]];
        u.newStart = next;
        u.number = k + 1;
        next += u.length;
    }
    return lay;
}

}  // namespace spine::orient
