/*
 * Gathers the rows of a listing and derives the summary from them. Each row goes to the
 * ListingTally and, for a draft, is also placed in a record of genome 2. Finishing turns these
 * into figures, order distances and the total inversion length, and each inversion can then be
 * described against the genome lengths.
 */
#include "stats.hpp"

#include <algorithm>

#include "circle.hpp"

namespace spine::stats {

bool Tally::add(const ListingRow& row) {
    if (!records_.starts.empty() && !outside_) {
        // The record that holds the row's lower genome-2 end.
        const std::uint64_t m = std::min(magnitude(row.start2), magnitude(row.end2));
        const auto& st = records_.starts;
        const auto pos = static_cast<std::int64_t>(std::min<std::uint64_t>(m, INT64_MAX));
        const auto it = std::upper_bound(st.begin(), st.end(), pos);
        // The record is the one before the first start beyond pos. With starts 1 and 101, position
        // 100 falls in record 0 and position 101 in record 1.
        if (m < 1 || m >= static_cast<std::uint64_t>(records_.end) || it == st.begin()) {
            outside_ = true;
            outsidePos_ = pos;
        } else {
            record_.push_back(static_cast<std::uint32_t>(it - st.begin() - 1));
        }
    }
    return listing_.add(row);
}

const Summary& Tally::finish() {
    sum_.figures = listing_.finish();
    if (sum_.figures.permutation)
        sum_.order = compareOrders(listing_.circ2(), listing_.reverse(),
                                   std::span<const std::uint32_t>(record_.data(), record_.size()));
    // describe() needs the figures set above for inversions that wrap. The sum adds to what is
    // there, so finish() is to be called once.
    for (const Inversion& inv : inversions()) sum_.inversionBp1 = saturatingAdd(sum_.inversionBp1, describe(inv).length[0]);
    return sum_;
}

InversionLine Tally::describe(const Inversion& inv) const {
    InversionLine line;
    // An inversion may run past the last row to the first: with 10 rows, first 8 and last 1 give
    // 10 - 8 + 1 + 1 = 4 rows.
    line.rows = inv.first <= inv.last ? std::uint64_t{inv.last} - inv.first + 1
                                      : sum_.figures.rows - inv.first + std::uint64_t{inv.last} + 1;
    const std::int64_t lo[2] = {inv.start1, inv.start2}, hi[2] = {inv.end1, inv.end2};
    for (int g = 0; g < 2; ++g) {
        // Without a given length, the largest position in the listing serves as the circle's
        // length.
        const std::uint64_t L = opt_.length[g] ? static_cast<std::uint64_t>(*opt_.length[g]) : listing_.maxPosition(g);
        line.length[g] = arcLength(lo[g], hi[g], L);
        if (!opt_.length[g]) continue;
        // Twice the centre, so that a centre between two positions stays exact.
        const Wide L2 = 2 * static_cast<Wide>(*opt_.length[g]);
        const Wide c2 = twiceCentre(lo[g], line.length[g]);
        const Wide o2 = 2 * static_cast<Wide>(opt_.origin[g]);
        line.twiceLength[g] = static_cast<std::int64_t>(L2);
        line.originOffset[g] = circularOffset(c2, o2, L2);
        line.terminusOffset[g] = circularOffset(c2, static_cast<Wide>(*twiceTerminus(opt_, g)), L2);
    }
    return line;
}

}  // namespace spine::stats
