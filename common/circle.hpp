// Positions on a circular chromosome of length L (positions 1..L): the length
// of a stretch that may run over the origin of the numbering, and how far the
// centre of a stretch lies from a point such as the origin of replication or
// the terminus. spineStats and spineCohort place inversions with these rules,
// so an inversion is the same distance from the origin in both.
#pragma once

#include <algorithm>
#include <cstdint>

#include "decimal.hpp"
#include "listingrow.hpp"

namespace spine {

// Length of a stretch from lo to hi on a circle of length L (positions 1..L):
// hi - lo + 1, or over the origin when hi < lo.
inline std::uint64_t arcLength(std::int64_t lo, std::int64_t hi, std::uint64_t L) {
    if (hi >= lo) return segmentLength(lo, hi);
    return saturatingAdd(saturatingAdd(L - std::min<std::uint64_t>(L, magnitude(lo)), 1), magnitude(hi));
}

// Signed offset of the (doubled) centre c2 from the (doubled) point p2 on a
// circle of doubled length L2, in (-L2/2, L2/2]. Doubling keeps a centre that
// falls between two positions exact.
inline std::int64_t circularOffset(Wide c2, Wide p2, Wide L2) {
    Wide d = (c2 - p2) % L2;
    if (d < 0) d += L2;
    if (2 * d > L2) d -= L2;
    return static_cast<std::int64_t>(d);
}

// Twice the centre of the stretch lo..hi of length len (arcLength): the
// numerator of the offsets above.
inline Wide twiceCentre(std::int64_t lo, std::uint64_t len) {
    return 2 * static_cast<Wide>(lo) + static_cast<Wide>(len) - 1;
}

}  // namespace spine
