// How far apart the two circular orders of the listing's rows are.
//
// Genome 1 is the listing order, every row on the forward strand: +1 +2 ... +n,
// closed into a circle. Genome 2 is the same rows in the order of their
// circular genome-2 numbers, a row reverse-complemented in genome 2 carrying a
// minus: also a circle. Both are circular chromosomes made of the same n
// blocks, so two classic measures of rearrangement apply:
//  - breakpoints: adjacencies (a, b) of genome 1, the last row next to the
//    first, that genome 2 has neither as (a, b) nor, read on the other strand,
//    as (-b, -a);
//  - the double-cut-and-join (DCJ) distance: the fewest operations that cut the
//    chromosome at two places and join the four ends the other way, turning one
//    order into the other. In the adjacency graph of two circular genomes every
//    vertex has degree two, so the graph is a set of cycles, and the distance is
//    n minus their number.
// Both are defined only when the genome-2 numbers are a permutation of 1..n.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bigalloc.hpp"

namespace spine::stats {

struct OrderDistance {
    std::uint64_t breakpoints = 0;
    std::uint64_t dcj = 0;
};

// circ2[i] is row i's circular genome-2 number (0 stands for a number that is
// not in 1..2^32-1), reverse[i] whether row i is reversed. Empty when the
// numbers are not a permutation of 1..n. O(n) time, 4 bytes a row besides.
std::optional<OrderDistance> compareOrders(std::span<const std::uint32_t> circ2, const Bits& reverse);

// The same from plain vectors (for tests).
std::optional<OrderDistance> compareOrders(const std::vector<std::int64_t>& circ2, const std::vector<bool>& reverse);

}  // namespace spine::stats
