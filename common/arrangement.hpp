// Genomes as signed orders of shared blocks, and how far apart two of them are
// in rearrangements.
//
// A genome here is its blocks 0..n-1 in the order it holds them, each on the
// forward (+) or reverse (-) strand, closed into a circle; a draft is the same
// with the record (contig) of every block, and two neighbours in different
// records are no adjacency: their meeting ends are loose (telomeres), because
// the assembly does not know how its contigs join.
//
// Block ends: end 2b is the tail (start) of block b, 2b + 1 its head. An
// adjacency joins two ends. Two genomes on the same blocks give the adjacency
// graph: every end has at most one partner in each genome, so the graph falls
// into cycles and paths. A path ends where an end is loose in one genome; it is
// an AA, BB or AB path by the genomes whose loose ends it starts and stops at
// (an end loose in both is a path of its own, AB).
//  - The double-cut-and-join (DCJ) distance, the fewest operations that cut
//    two adjacencies and join the four ends the other way, of two circular
//    genomes is n - cycles. Drafts are taken joined as well as they can be:
//    an AA or BB path closes into a cycle by one join, two AB paths into one
//    cycle by a join in each genome, and nothing does better, so
//    dcj = n - (cycles + AA + BB + floor(AB / 2)).
//  - A breakpoint of A is an adjacency of A that B contradicts: B neither has
//    it nor has both its ends loose. With complete genomes both genomes count
//    the same number; with drafts the two counts may differ.
// Measured on simulated drafts (spineStats' tests), joining the loose ends as
// well as possible gives the distance of the genome's true order, where taking
// the assembler's or spineOrient's joins as adjacencies adds one for most joins
// next to a rearranged region.
//
// Also here: neighbour joining on a distance matrix, written as Newick.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bigalloc.hpp"

namespace spine::arrangement {

// A genome's order: block b (0-based) on the forward strand is +(b + 1), on
// the reverse strand -(b + 1). records: empty (one circle) or one record
// number per position.
// Block numbers and their ends fit 32 bits: at most this many blocks.
inline constexpr std::size_t kMaxBlocks = 0x7fffffff;

struct SignedOrder {
    std::span<const std::int32_t> blocks;
    std::span<const std::uint32_t> records;
};

struct Distance {
    std::uint64_t breakpointsA = 0;  // adjacencies of A that B contradicts
    std::uint64_t breakpointsB = 0;  // adjacencies of B that A contradicts
    std::uint64_t dcj = 0;
    std::uint64_t loosePairsA = 0, loosePairsB = 0;  // neighbours in two records, not counted as adjacencies
};

// Working memory that one caller reuses across many comparisons.
class Workspace {
public:
    // a and b must hold each block 1..n exactly once, with either sign (the
    // caller checks; compare() trusts it). O(n) time.
    Distance compare(SignedOrder a, SignedOrder b);

private:
    void link(SignedOrder g, std::vector<std::uint32_t>& mate, std::uint64_t& loosePairs);
    std::vector<std::uint32_t> mateA_, mateB_;
    std::vector<std::uint8_t> seen_;
};

// A cohort compares every two genomes; most pairs are complete genomes that
// hold the same blocks and differ in few adjacencies. For them: each genome's
// adjacencies once, as the partner of every block end (kNoEnd for the ends of
// blocks it lacks; blocks numbered 1..blocks), and a comparison that looks
// only where two genomes differ. Same results as compare() on the two orders.
inline constexpr std::uint32_t kNoEnd = 0xffffffffu;
void partnerEnds(std::span<const std::int32_t> order, std::size_t blocks, std::vector<std::uint32_t>& partner);
class SparseComparer {
public:
    // a and b from partnerEnds with the same blocks held; held is how many.
    Distance compare(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, std::size_t held);

private:
    std::vector<std::uint32_t> stamp_;
    std::uint32_t now_ = 0;
};

// A pair listing's two orders, compared without spelling them out, for
// listings of billions of rows (4 bytes a row besides the caller's arrays,
// where compare() needs about 30): genome 1 is blocks 1..n in that order, all
// forward, one circle; genome 2 holds block r + 1 at position circ2[r]
// (1-based; 0 stands for a number that is not in 1..2^32-1), reversed when
// reverse[r], in record record[r] (empty: genome 2 is one circle). The same
// distances as compare() on the two orders; joins: the neighbours of genome 2
// in two records (compare()'s loosePairsB). Empty when circ2 is not a
// permutation of 1..n. O(n) time.
struct ListingDistance {
    std::uint64_t breakpoints = 0;  // adjacencies of genome 1 that genome 2 contradicts
    std::uint64_t dcj = 0;
    std::uint64_t joins = 0;
};
std::optional<ListingDistance> compareWithListing(std::span<const std::uint32_t> circ2, const Bits& reverse,
                                                  std::span<const std::uint32_t> record = {});

// Whether order holds each block 1..n exactly once (n = its size), either sign.
bool isSignedPermutation(std::span<const std::int32_t> order);

// Neighbour joining on the n x n symmetric distance matrix d (row-major) of the
// leaves names (n >= 1). Ties go to the pair that comes first in the order
// given, so the same matrix in the same order gives the same tree. Branch
// lengths below zero are set to zero. The tree is unrooted; it is written with
// the last three nodes joined at its top, each branch length with up to four
// decimals. Labels that Newick cannot hold bare are quoted.
struct Tree {
    std::string newick;                 // ends in ";\n"
    std::vector<std::size_t> leafOrder;  // the leaves in the order the Newick names them
};
Tree neighbourJoining(std::span<const double> d, std::span<const std::string> names);

// Newick label: bare when it holds none of ()[]':;, blank or tab, else in single
// quotes with every quote doubled.
std::string newickLabel(std::string_view name);

}  // namespace spine::arrangement
