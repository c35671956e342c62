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
//
// A draft genome 2 is a set of contigs whose order and strands the assembly
// does not know: spineOrient laid them end to end in the order that suits
// genome 1 best, but the joins between them are its choice, not the
// genome's. Given the contig (record) of every row, an adjacency of genome 2
// between rows of two records is no adjacency: both ends are loose ends
// (telomeres). The adjacency graph then holds cycles and paths, each path
// running from one loose end to another; the draft could be joined so that
// every path closes into a cycle, and no joining does better, so
//  - dcj = n - cycles - paths: the distance to genome 1 of the draft joined
//    as well as it can be (on a complete genome, the plain distance);
//  - a breakpoint is an adjacency of genome 1 that genome 2 contradicts: it
//    neither has it nor has both its ends loose;
//  - joins counts the adjacencies of genome 2 that were dropped.
// Measured on simulated drafts, the rows in spineOrient's order give the
// distance of the same rows in the genome's true order this way, where
// counting every join as an adjacency adds one for most joins that lie next
// to a rearranged region, and reading the contigs as linear pieces adds half
// a cycle for every contig.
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
    std::uint64_t joins = 0;  // adjacencies of genome 2 between two records, not counted
};

// circ2[i] is row i's circular genome-2 number (0 stands for a number that is
// not in 1..2^32-1), reverse[i] whether row i is reversed, record[i] the
// record of genome 2 that holds row i (empty: genome 2 is one circle). Empty
// when the numbers are not a permutation of 1..n. O(n) time, 4 bytes a row
// besides (common/arrangement's compareWithListing, which keeps the orders
// implicit).
std::optional<OrderDistance> compareOrders(std::span<const std::uint32_t> circ2, const Bits& reverse,
                                           std::span<const std::uint32_t> record = {});

// The same from plain vectors (for tests).
std::optional<OrderDistance> compareOrders(const std::vector<std::int64_t>& circ2, const std::vector<bool>& reverse,
                                           const std::vector<std::uint32_t>& record = {});

}  // namespace spine::stats
