#include "stats.hpp"

#include <algorithm>

namespace spine::stats {

bool Tally::add(const ListingRow& row) {
    if (!records_.starts.empty() && !outside_) {
        // The record that holds the row's lower genome-2 end.
        const std::uint64_t m = std::min(magnitude(row.start2), magnitude(row.end2));
        const auto& st = records_.starts;
        const auto pos = static_cast<std::int64_t>(std::min<std::uint64_t>(m, INT64_MAX));
        const auto it = std::upper_bound(st.begin(), st.end(), pos);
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
    for (const Inversion& inv : inversions()) sum_.inversionBp1 = saturatingAdd(sum_.inversionBp1, describe(inv).length[0]);
    return sum_;
}

namespace {

// Length of a stretch from lo to hi on a circle of length L (positions 1..L):
// hi - lo + 1, or over the origin when hi < lo.
std::uint64_t arcLength(std::int64_t lo, std::int64_t hi, std::uint64_t L) {
    if (hi >= lo) return segmentLength(lo, hi);
    return saturatingAdd(saturatingAdd(L - std::min<std::uint64_t>(L, magnitude(lo)), 1), magnitude(hi));
}

// Signed offset of the (doubled) centre c2 from the (doubled) point p2 on a
// circle of doubled length L2, in (-L2/2, L2/2].
std::int64_t circularOffset(Wide c2, Wide p2, Wide L2) {
    Wide d = (c2 - p2) % L2;
    if (d < 0) d += L2;
    if (2 * d > L2) d -= L2;
    return static_cast<std::int64_t>(d);
}

}  // namespace

InversionLine Tally::describe(const Inversion& inv) const {
    InversionLine line;
    line.rows = inv.first <= inv.last ? std::uint64_t{inv.last} - inv.first + 1
                                      : sum_.figures.rows - inv.first + std::uint64_t{inv.last} + 1;
    const std::int64_t lo[2] = {inv.start1, inv.start2}, hi[2] = {inv.end1, inv.end2};
    for (int g = 0; g < 2; ++g) {
        const std::uint64_t L = opt_.length[g] ? static_cast<std::uint64_t>(*opt_.length[g]) : listing_.maxPosition(g);
        line.length[g] = arcLength(lo[g], hi[g], L);
        if (!opt_.length[g]) continue;
        // Twice the centre, so that a centre between two positions stays exact.
        const Wide L2 = 2 * static_cast<Wide>(*opt_.length[g]);
        const Wide c2 = 2 * static_cast<Wide>(lo[g]) + static_cast<Wide>(line.length[g]) - 1;
        const Wide o2 = 2 * static_cast<Wide>(opt_.origin[g]);
        line.twiceLength[g] = static_cast<std::int64_t>(L2);
        line.originOffset[g] = circularOffset(c2, o2, L2);
        line.terminusOffset[g] = circularOffset(c2, static_cast<Wide>(*twiceTerminus(opt_, g)), L2);
    }
    return line;
}

}  // namespace spine::stats
