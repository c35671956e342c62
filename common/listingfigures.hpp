// The figures of a backbone listing that a user reads: rows, collinear blocks,
// backbone blocks, the forward rows off the backbone (HOM) and the reverse rows
// (RC), the length of each in both genomes, and the inversions. They are
// counted here, once: spineStats writes them as its table (which the workflow
// gathers and spinePair's summary line reads), spinePlot puts them in its
// title and legend, so a user sees the same number wherever it is shown.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "bigalloc.hpp"
#include "homblock.hpp"
#include "intern.hpp"
#include "inversions.hpp"
#include "listingrow.hpp"

namespace spine {

// An inversion: a maximal run of reverse rows, consecutive in the listing,
// whose circular genome-2 numbers fall by exactly one from each row to the
// next. Both genomes are circles, and an inverted stretch that spans the
// origin of either is one inversion, not two: the last row is next to the
// first, and when the genome-2 numbers are a permutation of 1..n, n follows 1
// as a fall of one.
struct Inversion {
    std::uint32_t first = 0, last = 0;   // 0-based rows; first > last when it runs over the listing's end
    std::int64_t start1 = 0, end1 = 0;   // genome-1 ends: first row's lower end, last row's upper end
    std::int64_t start2 = 0, end2 = 0;   // genome-2 ends (positive): last row's lower end, first row's upper end
};

struct ListingFigures {
    std::uint64_t rows = 0, collinearBlocks = 0, backboneBlocks = 0;
    std::uint64_t backboneRows = 0, homRows = 0, rcRows = 0;
    // Lengths in bp (both ends count), genome 1 at [0], genome 2 at [1];
    // saturating at 2^64 - 1.
    std::uint64_t backboneBp[2] = {0, 0}, homBp[2] = {0, 0}, rcBp[2] = {0, 0}, alignedBp[2] = {0, 0};
    std::uint64_t inversions = 0;
    // Whether the circular genome-2 numbers are a permutation of 1..rows (they
    // are in every listing spineTrace writes).
    bool permutation = false;
};

// Counts the rows of one listing as they are read.
class ListingTally {
public:
    static constexpr std::uint64_t kMaxRows = 0xfffffffeu;

    // Adds the next row. False when the listing has more than kMaxRows rows.
    bool add(const ListingRow& row);
    // The backbone block of the row just added: ids in order of first
    // appearance (backboneBlocks()), TextInterner::kNone for HOM and RC.
    std::uint32_t blockId() const noexcept { return blockId_; }
    const TextInterner& backboneBlocks() const noexcept { return blocks_; }

    // Ends the listing: joins the inversions that meet across the ends of the
    // numbering. Call once, after the last row.
    const ListingFigures& finish();

    const ListingFigures& figures() const noexcept { return fig_; }
    // The inversions (joined by finish()), in listing order of their first row
    // (a run over the listing's end comes first).
    const BigArray<Inversion>& inversions() const noexcept { return runs_; }
    // Per row: the circular genome-2 number (0 when outside 1..kMaxRows) and
    // whether the row is reversed, for the distances between the two orders.
    std::span<const std::uint32_t> circ2() const noexcept { return {circ2_.data(), circ2_.size()}; }
    const Bits& reverse() const noexcept { return reverse_; }
    // The largest position seen in genome g (0 or 1), sign dropped.
    std::uint64_t maxPosition(int g) const noexcept { return maxPos_[g]; }

private:
    bool joins(std::int64_t before, std::int64_t after) const noexcept;

    ListingFigures fig_;
    CollinearRuns collinear_;
    TextInterner blocks_;
    std::uint32_t blockId_ = TextInterner::kNone, lastBlockId_ = TextInterner::kNone;
    std::string lastBlockName_;

    BigArray<std::uint32_t> circ2_;
    Bits reverse_;
    BigArray<Inversion> runs_;
    InversionRuns inversionRuns_;
    std::int64_t prevCirc2_ = 0, firstCirc2_ = 0;
    std::uint64_t maxPos_[2] = {0, 0};
};

}  // namespace spine
