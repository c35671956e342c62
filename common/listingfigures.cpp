#include "listingfigures.hpp"

#include <algorithm>

namespace spine {

bool ListingTally::add(const ListingRow& row) {
    if (fig_.rows >= kMaxRows) return false;
    const std::uint32_t r = static_cast<std::uint32_t>(fig_.rows);
    ++fig_.rows;

    const std::uint64_t len1 = segmentLength(row.start1, row.end1);
    const std::uint64_t len2 = segmentLength(row.start2, row.end2);
    fig_.alignedBp[0] = saturatingAdd(fig_.alignedBp[0], len1);
    fig_.alignedBp[1] = saturatingAdd(fig_.alignedBp[1], len2);
    maxPos_[0] = std::max({maxPos_[0], magnitude(row.start1), magnitude(row.end1)});
    maxPos_[1] = std::max({maxPos_[1], magnitude(row.start2), magnitude(row.end2)});

    std::uint64_t* bp;
    blockId_ = TextInterner::kNone;
    if (row.label == "HOM") {
        ++fig_.homRows;
        bp = fig_.homBp;
    } else if (row.label == "RC") {
        ++fig_.rcRows;
        bp = fig_.rcBp;
    } else {
        ++fig_.backboneRows;
        bp = fig_.backboneBp;
        // A backbone block's rows are consecutive: most rows need no lookup.
        if (lastBlockId_ == TextInterner::kNone || row.label != lastBlockName_) {
            lastBlockId_ = blocks_.intern(row.label);
            lastBlockName_.assign(row.label);
        }
        blockId_ = lastBlockId_;
    }
    bp[0] = saturatingAdd(bp[0], len1);
    bp[1] = saturatingAdd(bp[1], len2);

    if (row.reverse) {
        collinear_.reverseRow();
    } else if (collinear_.startsBlock(row.ordinal)) {
        ++fig_.collinearBlocks;
    }

    circ2_.push_back(row.circ2 >= 1 && static_cast<std::uint64_t>(row.circ2) <= kMaxRows
                         ? static_cast<std::uint32_t>(row.circ2)
                         : 0);
    reverse_.pushBack(r, row.reverse);

    // Inversions, as far as one row's neighbour can tell; finish() joins the
    // runs that meet where the numbering wraps.
    const InversionRuns::Step step = inversionRuns_.add(row.reverse, row.circ2);
    if (step != InversionRuns::Step::Forward) {
        const std::int64_t low1 = std::min(row.start1, row.end1), high1 = std::max(row.start1, row.end1);
        const std::uint64_t m1 = magnitude(row.start2), m2 = magnitude(row.end2);
        const auto clamp = [](std::uint64_t m) { return static_cast<std::int64_t>(std::min<std::uint64_t>(m, INT64_MAX)); };
        const std::int64_t low2 = clamp(std::min(m1, m2)), high2 = clamp(std::max(m1, m2));
        if (step == InversionRuns::Step::Continues) {
            Inversion& run = runs_.back();
            run.last = r;
            run.end1 = high1;
            run.start2 = low2;
        } else {
            runs_.push_back(Inversion{r, r, low1, high1, low2, high2});
        }
    }
    if (r == 0) firstCirc2_ = row.circ2;
    prevCirc2_ = row.circ2;
    return true;
}

bool ListingTally::joins(std::int64_t before, std::int64_t after) const noexcept {
    return wrapSub(before, after) == 1 ||
           (fig_.permutation && before == 1 && static_cast<std::uint64_t>(after) == fig_.rows);
}

namespace {

Inversion merged(const Inversion& a, const Inversion& b) noexcept {
    return Inversion{a.first, b.last, a.start1, b.end1, b.start2, a.end2};
}

// Whether every number is in 1..n (n = their count) and none comes twice.
bool isPermutation(std::span<const std::uint32_t> circ2) {
    const std::size_t n = circ2.size();
    Bits seen;
    seen.resize(n);
    for (std::uint32_t c : circ2) {
        if (c == 0 || c > n || seen[c - 1]) return false;
        seen.set(c - 1, true);
    }
    return true;
}

}  // namespace

const ListingFigures& ListingTally::finish() {
    fig_.backboneBlocks = blocks_.size();
    fig_.permutation = isPermutation(circ2());

    // Runs broken only where the genome-2 numbers wrap from 1 to n.
    if (fig_.permutation && !runs_.empty()) {
        std::size_t kept = 0;
        for (std::size_t i = 1; i < runs_.size(); ++i) {
            Inversion& before = runs_[kept];
            const Inversion& after = runs_[i];
            if (before.last + 1 == after.first && circ2_[before.last] == 1 && circ2_[after.first] == fig_.rows) {
                before = merged(before, after);
            } else {
                runs_[++kept] = after;
            }
        }
        runs_.resize(kept + 1);
    }
    // A run at the end of the listing goes on into one at its start: genome 1
    // is a circle, and an inversion that spans its origin is one inversion.
    if (runs_.size() >= 2 && runs_.back().last + 1 == fig_.rows && runs_[0].first == 0 &&
        joins(prevCirc2_, firstCirc2_)) {
        runs_[0] = merged(runs_.back(), runs_[0]);
        runs_.resize(runs_.size() - 1);
    }
    fig_.inversions = runs_.size();
    return fig_;
}

}  // namespace spine
