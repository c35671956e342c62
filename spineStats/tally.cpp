#include "stats.hpp"

#include <algorithm>
#include <cstring>

#include "decimal.hpp"
#include "text.hpp"

namespace spine::stats {

bool Tally::add(const ListingRow& row) {
    if (sum_.rows >= kMaxRows) return false;
    const std::uint32_t r = static_cast<std::uint32_t>(sum_.rows);
    ++sum_.rows;

    const std::uint64_t len1 = segmentLength(row.start1, row.end1);
    const std::uint64_t len2 = segmentLength(row.start2, row.end2);
    sum_.alignedBp[0] = saturatingAdd(sum_.alignedBp[0], len1);
    sum_.alignedBp[1] = saturatingAdd(sum_.alignedBp[1], len2);
    maxPos_[0] = std::max({maxPos_[0], magnitude(row.start1), magnitude(row.end1)});
    maxPos_[1] = std::max({maxPos_[1], magnitude(row.start2), magnitude(row.end2)});

    std::uint64_t* bp;
    if (row.label == "HOM") {
        ++sum_.homRows;
        bp = sum_.homBp;
    } else if (row.label == "RC") {
        ++sum_.rcRows;
        bp = sum_.rcBp;
    } else {
        ++sum_.backboneRows;
        bp = sum_.backboneBp;
        // A backbone block's rows are consecutive: most rows need no lookup.
        if (!haveBlock_ || row.label != lastBlock_) {
            blocks_.intern(row.label);
            lastBlock_.assign(row.label);
            haveBlock_ = true;
        }
    }
    bp[0] = saturatingAdd(bp[0], len1);
    bp[1] = saturatingAdd(bp[1], len2);

    if (row.reverse) {
        collinear_.reverseRow();
    } else if (collinear_.startsBlock(row.ordinal)) {
        ++sum_.collinearBlocks;
    }

    circ2_.push_back(row.circ2 >= 1 && static_cast<std::uint64_t>(row.circ2) <= kMaxRows
                         ? static_cast<std::uint32_t>(row.circ2)
                         : 0);
    reverse_.pushBack(r, row.reverse);
    if (!records_.starts.empty()) {
        // The record that holds the row's lower genome-2 end.
        const std::uint64_t m = std::min(magnitude(row.start2), magnitude(row.end2));
        const auto& st = records_.starts;
        const auto it = std::upper_bound(st.begin(), st.end(), static_cast<std::int64_t>(std::min<std::uint64_t>(m, INT64_MAX)));
        if (m < 1 || m >= static_cast<std::uint64_t>(records_.end) || it == st.begin()) {
            outside_ = true;
            outsidePos_ = static_cast<std::int64_t>(std::min<std::uint64_t>(m, INT64_MAX));
            return true;
        }
        record_.push_back(static_cast<std::uint32_t>(it - st.begin() - 1));
    }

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

bool Tally::joins(std::int64_t before, std::int64_t after) const noexcept {
    return wrapSub(before, after) == 1 ||
           (permutation_ && before == 1 && static_cast<std::uint64_t>(after) == sum_.rows);
}

Inversion Tally::merged(const Inversion& a, const Inversion& b) noexcept {
    return Inversion{a.first, b.last, a.start1, b.end1, b.start2, a.end2};
}

const Summary& Tally::finish() {
    sum_.backboneBlocks = blocks_.size();
    sum_.order = compareOrders(std::span<const std::uint32_t>(circ2_.data(), circ2_.size()), reverse_,
                               std::span<const std::uint32_t>(record_.data(), record_.size()));
    permutation_ = sum_.order.has_value();

    // Runs broken only where the genome-2 numbers wrap from 1 to n.
    if (permutation_ && !runs_.empty()) {
        std::size_t kept = 0;
        for (std::size_t i = 1; i < runs_.size(); ++i) {
            Inversion& before = runs_[kept];
            const Inversion& after = runs_[i];
            if (before.last + 1 == after.first && circ2_[before.last] == 1 && circ2_[after.first] == sum_.rows) {
                before = merged(before, after);
            } else {
                runs_[++kept] = after;
            }
        }
        runs_.resize(kept + 1);
    }
    // A run at the end of the listing goes on into one at its start: genome 1
    // is a circle, and an inversion that spans its origin is one inversion.
    if (runs_.size() >= 2 && runs_.back().last + 1 == sum_.rows && runs_[0].first == 0 &&
        joins(prevCirc2_, firstCirc2_)) {
        runs_[0] = merged(runs_.back(), runs_[0]);
        runs_.resize(runs_.size() - 1);
    }
    sum_.inversions = runs_.size();
    for (const Inversion& inv : runs_) sum_.inversionBp1 = saturatingAdd(sum_.inversionBp1, describe(inv).length[0]);
    return sum_;
}

bool readRecordStarts(LineReader& in, RecordStarts& records, std::string& error) {
    std::vector<std::pair<std::int64_t, std::int64_t>> placed;  // new start, length
    std::string_view line;
    LineReader::Status st;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        std::string_view f[6];
        const std::size_t n = splitTabs(line, f, 6);
        std::int64_t length = 0, start = 0;
        if (n < 5 || !parseWholeNumber(f[1], length) || !parseWholeNumber(f[3], start) || length < 1 || start < 1 ||
            length > (std::int64_t{1} << 60) || start > (std::int64_t{1} << 60)) {
            error = "line " + std::to_string(in.lineNumber()) +
                    ": not a line of spineOrient's map (name, length, original start, new start, strand, ...)";
            return false;
        }
        placed.emplace_back(start, length);
    }
    if (st == LineReader::Status::Error) {
        error = std::string("read error: ") + std::strerror(in.error());
        return false;
    }
    if (placed.empty()) {
        error = "no records";
        return false;
    }
    std::sort(placed.begin(), placed.end());
    std::int64_t end = 1;
    for (const auto& [start, length] : placed) {
        if (start != end) {
            error = "the records do not lie end to end from position 1 (one starts at " + std::to_string(start) +
                    ", where " + std::to_string(end) + " was expected)";
            return false;
        }
        records.starts.push_back(start);
        end = start + length;
    }
    records.end = end;
    return true;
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
                                      : sum_.rows - inv.first + std::uint64_t{inv.last} + 1;
    const std::int64_t lo[2] = {inv.start1, inv.start2}, hi[2] = {inv.end1, inv.end2};
    for (int g = 0; g < 2; ++g) {
        const std::uint64_t L = opt_.length[g] ? static_cast<std::uint64_t>(*opt_.length[g]) : maxPos_[g];
        line.length[g] = arcLength(lo[g], hi[g], L);
        if (!opt_.length[g]) continue;
        // Twice the centre, so that a centre between two positions stays exact.
        const Wide L2 = 2 * static_cast<Wide>(*opt_.length[g]);
        const Wide c2 = 2 * static_cast<Wide>(lo[g]) + static_cast<Wide>(line.length[g]) - 1;
        const Wide o2 = 2 * static_cast<Wide>(opt_.origin[g]);
        line.twiceLength[g] = static_cast<std::int64_t>(L2);
        line.originOffset[g] = circularOffset(c2, o2, L2);
        line.terminusOffset[g] = circularOffset(c2, o2 + L2 / 2, L2);
    }
    return line;
}

}  // namespace spine::stats
