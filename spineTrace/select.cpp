// Greedy backbone selection in O(n log n).
//
// For every candidate, the nearest backbone blocks before and after it along
// genome 1 are found among the blocks already taken. "Nearest" is measured by the
// wrapped int64 difference of the genome-1 ends, so the blocks' ends are points on
// a circle of 2^64 positions: the down neighbour is the first taken end strictly
// after the candidate's going round the circle (accepted only if the wrapped
// difference is positive), the up neighbour the first one strictly before it
// (accepted only if the difference is negative). Among taken blocks with equal
// ends the one of the best (smallest) length rank is the neighbour.
//
// The taken ends live in a bit tree over the sorted distinct ends, which answers
// "next set position at or after p" and "last set position at or before p" in a
// few word operations per level.
#include <algorithm>
#include <bit>

#include "decimal.hpp"
#include "trace.hpp"

namespace spine::trace {

namespace {

// A set of positions 0..n-1 with successor and predecessor queries: level 0 has
// one bit per position, each higher level one bit per non-empty word below.
class BitTree {
public:
    explicit BitTree(std::size_t n) {
        std::size_t bits = std::max<std::size_t>(n, 1);
        do {
            std::size_t words = (bits + 63) / 64;
            levels_.emplace_back(words, 0);
            bits = words;
        } while (bits > 1);
    }

    void insert(std::size_t p) {
        for (auto& level : levels_) {
            std::uint64_t& w = level[p / 64];
            bool wasEmpty = w == 0;
            w |= std::uint64_t{1} << (p % 64);
            if (!wasEmpty) return;
            p /= 64;
        }
    }

    // Smallest set position >= p, or npos.
    std::size_t next(std::size_t p) const {
        std::size_t level = 0;
        for (;;) {
            const auto& words = levels_[level];
            std::size_t wi = p / 64;
            if (wi < words.size()) {
                std::uint64_t w = words[wi] & (~std::uint64_t{0} << (p % 64));
                if (w) {
                    p = wi * 64 + static_cast<std::size_t>(std::countr_zero(w));
                    // descend: the first set bit in the lower word p
                    while (level > 0) {
                        --level;
                        p = p * 64 + static_cast<std::size_t>(std::countr_zero(levels_[level][p]));
                    }
                    return p;
                }
            }
            if (level + 1 == levels_.size()) return npos;
            p = wi + 1;  // next word, one level up
            ++level;
        }
    }

    // Largest set position <= p, or npos.
    std::size_t prev(std::size_t p) const {
        std::size_t level = 0;
        for (;;) {
            const auto& words = levels_[level];
            std::size_t wi = p / 64;
            if (wi < words.size()) {
                std::uint64_t mask = (p % 64 == 63) ? ~std::uint64_t{0} : ((std::uint64_t{1} << (p % 64 + 1)) - 1);
                std::uint64_t w = words[wi] & mask;
                if (w) {
                    p = wi * 64 + 63 - static_cast<std::size_t>(std::countl_zero(w));
                    while (level > 0) {
                        --level;
                        p = p * 64 + 63 - static_cast<std::size_t>(std::countl_zero(levels_[level][p]));
                    }
                    return p;
                }
            }
            if (level + 1 == levels_.size() || wi == 0) return npos;
            p = wi - 1;
            ++level;
        }
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    std::vector<std::vector<std::uint64_t>> levels_;
};

}  // namespace

std::vector<std::uint8_t> selectBackbone(std::span<const std::int64_t> end1, std::span<const std::int64_t> end2) {
    const std::size_t n = end1.size();
    std::vector<std::uint8_t> ortho(n, 0);
    if (n == 0) return ortho;

    // Distinct genome-1 ends in ascending order, and each rank's place among them
    // (sorting (end, rank) pairs once beats a binary search per candidate).
    std::vector<std::int64_t> ends;
    ends.reserve(n);
    std::vector<std::uint32_t> place(n);
    {
        std::vector<std::pair<std::int64_t, std::uint32_t>> byEnd(n);
        for (std::size_t r = 0; r < n; ++r) byEnd[r] = {end1[r], static_cast<std::uint32_t>(r)};
        std::sort(byEnd.begin(), byEnd.end());
        for (const auto& [v, r] : byEnd) {
            if (ends.empty() || ends.back() != v) ends.push_back(v);
            place[r] = static_cast<std::uint32_t>(ends.size() - 1);
        }
    }
    const std::size_t m = ends.size();

    BitTree taken(m);
    // Best (first taken) rank index at each distinct end; valid where taken.
    std::vector<std::uint32_t> firstRank(m, 0);
    auto take = [&](std::size_t r) {
        ortho[r] = 1;
        const std::size_t p = place[r];
        if (taken.next(p) != p) {
            taken.insert(p);
            firstRank[p] = static_cast<std::uint32_t>(r);
        }
    };

    take(0);
    if (n > 1) take(1);

    // Neighbour ranks, 1-based with 0 for "none yet"; both carry over to the next
    // candidate when it has no such neighbour.
    std::size_t upRank = 0, downRank = 0;
    auto end2Of = [&](std::size_t rank) -> std::int64_t { return rank == 0 ? 0 : end2[rank - 1]; };

    for (std::size_t i = 2; i < n; ++i) {
        const std::int64_t c1 = end1[i];
        const std::size_t p = place[i];  // ends[p] == c1

        // Down: first taken end strictly above c1, else wrap round to the lowest.
        bool foundDown = false;
        {
            std::size_t q = p + 1 < m ? taken.next(p + 1) : BitTree::npos;
            if (q == BitTree::npos) q = taken.next(0);
            if (q != BitTree::npos && q != p && wrapSub(ends[q], c1) > 0) {
                downRank = firstRank[q] + 1;
                foundDown = true;
            }
        }
        // Up: last taken end strictly below c1, else wrap round to the highest.
        {
            std::size_t q = p > 0 ? taken.prev(p - 1) : BitTree::npos;
            if (q == BitTree::npos) q = taken.prev(m - 1);
            if (q != BitTree::npos && q != p && wrapSub(ends[q], c1) < 0) upRank = firstRank[q] + 1;
        }

        const std::int64_t c2 = end2[i];
        bool takeIt = wrapSub(c2, end2Of(upRank)) > 0;
        if (foundDown) takeIt = takeIt && wrapSub(c2, end2Of(downRank)) < 0;
        if (takeIt) take(i);
    }
    return ortho;
}

}  // namespace spine::trace
