#include "segments.hpp"

#include <algorithm>
#include <tuple>

#include "backbone.hpp"

namespace spine::align {

void IntervalSet::add(std::int64_t from, std::int64_t to) {
    if (from < to) iv_.emplace(from, to);
}

bool IntervalSet::anyIn(std::int64_t from, std::int64_t to) const {
    if (from >= to) return false;
    auto it = iv_.lower_bound(from);
    if (it != iv_.end() && it->first < to) return true;
    if (it == iv_.begin()) return false;
    --it;
    return it->second > from;
}

void IntervalSet::freeParts(std::int64_t from, std::int64_t to,
                            std::vector<std::pair<std::int64_t, std::int64_t>>& out) const {
    if (from >= to) return;
    auto it = iv_.upper_bound(from);
    if (it != iv_.begin()) {
        auto prev = std::prev(it);
        if (prev->second > from) from = prev->second;
    }
    for (; from < to && it != iv_.end() && it->first < to; ++it) {
        if (it->first > from) out.emplace_back(from, it->first);
        from = std::max(from, it->second);
    }
    if (from < to) out.emplace_back(from, to);
}

void OneToOne::add(std::vector<Alignment> alignments) {
    auto key = [](const Alignment& a) {
        const Run& r = a.runs.front();
        return std::make_tuple(-a.score, r.t, r.q, a.reverse);
    };
    std::erase_if(alignments, [](const Alignment& a) { return a.runs.empty(); });
    std::stable_sort(alignments.begin(), alignments.end(),
                     [&](const Alignment& a, const Alignment& b) { return key(a) < key(b); });
    for (const Alignment& a : alignments) addOne(a);
}

void OneToOne::addOne(const Alignment& a) {
    // The parts of each run that are free in genome 1, then of those the parts
    // free in genome 2.
    std::vector<Run> kept;
    std::vector<std::pair<std::int64_t, std::int64_t>> free1, free2;
    for (const Run& r : a.runs) {
        free1.clear();
        taken1_.freeParts(r.t, r.t + r.len, free1);
        for (auto [ta, tb] : free1) {
            // Genome-2 interval facing genome-1 bases [ta, tb).
            const std::int64_t qa = a.reverse ? r.q + r.len - (tb - r.t) : r.q + (ta - r.t);
            const std::int64_t qb = qa + (tb - ta);
            free2.clear();
            taken2_.freeParts(qa, qb, free2);
            const std::size_t first = kept.size();
            for (auto [fa, fb] : free2) {
                const std::int64_t t = a.reverse ? ta + (qb - fb) : ta + (fa - qa);
                kept.push_back(Run{t, fa, fb - fa});
            }
            if (a.reverse) std::reverse(kept.begin() + static_cast<std::ptrdiff_t>(first), kept.end());
        }
    }
    // Cut where the genomes part by minGap or more, where the diagonal has
    // moved by more than maxDrift since the segment's first run, or where bases
    // between two runs belong to a segment already taken. The diagonal of a run
    // is what stays constant along it: genome-2 minus genome-1 position on the
    // forward strand, their sum on the reverse one.
    auto diagonal = [&](const Run& r) { return a.reverse ? r.t + r.q + r.len - 1 : r.q - r.t; };
    std::vector<std::pair<std::size_t, std::size_t>> pieces;  // [first, last) runs of each segment
    std::size_t start = 0;
    for (std::size_t i = 1; i <= kept.size(); ++i) {
        bool cut = i == kept.size();
        if (!cut) {
            const Run& p = kept[i - 1];
            const Run& c = kept[i];
            const std::int64_t t0 = p.t + p.len, t1 = c.t;
            const std::int64_t q0 = a.reverse ? c.q + c.len : p.q + p.len;
            const std::int64_t q1 = a.reverse ? p.q : c.q;
            const std::int64_t drift = diagonal(c) - diagonal(kept[start]);
            cut = t1 - t0 >= rules_.minGap || q1 - q0 >= rules_.minGap || drift > rules_.maxDrift ||
                  -drift > rules_.maxDrift || taken1_.anyIn(t0, t1) || taken2_.anyIn(q0, q1);
        }
        if (cut) {
            if (i > start) pieces.emplace_back(start, i);
            start = i;
        }
    }
    if (!mask1_ || !mask2_) {
        for (auto [from, to] : pieces) emit(a, kept, from, to);
        return;
    }
    // With repeats: a piece that touches a copy needs its anchor, kMinAnchor
    // bases outside copies in both genomes, of its own or in a piece of the
    // same alignment that it continues across gaps shorter than an anchor. A
    // longer gap parts them: an alignment that reaches a copy from a unique
    // flank may jump a few hundred unique bases to pair the copy beyond (where
    // one genome holds two copies of a family close together and the other
    // only one of them there), and nothing then fixes that copy's partner.
    const std::size_t n = pieces.size();
    std::vector<char> anchored(n, 0);
    std::vector<char> touches(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        std::int64_t unique1 = 0, unique2 = 0, all = 0;
        for (std::size_t i = pieces[k].first; i < pieces[k].second; ++i) {
            const Run& r = kept[i];
            unique1 += r.len - mask1_->repeatBp(r.t + 1, r.t + r.len);
            unique2 += r.len - mask2_->repeatBp(r.q + 1, r.q + r.len);
            all += r.len;
        }
        touches[k] = unique1 < all || unique2 < all;
        anchored[k] = !touches[k] || std::min(unique1, unique2) >= repeats::kMinAnchor;
    }
    // Whether pieces k and k + 1 continue one another: both gaps short.
    auto close = [&](std::size_t k) {
        const Run& p = kept[pieces[k].second - 1];
        const Run& c = kept[pieces[k + 1].first];
        const std::int64_t gap1 = c.t - (p.t + p.len);
        const std::int64_t gap2 = a.reverse ? p.q - (c.q + c.len) : c.q - (p.q + p.len);
        return gap1 < repeats::kMinAnchor && gap2 < repeats::kMinAnchor;
    };
    // An anchor carries along the alignment both ways, as far as the pieces
    // continue one another.
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (anchored[k] && !anchored[k + 1] && close(k)) anchored[k + 1] = 1;
    for (std::size_t k = n; k-- > 1;)
        if (anchored[k] && !anchored[k - 1] && close(k - 1)) anchored[k - 1] = 1;
    bool any = false;
    for (std::size_t k = 0; k < n; ++k)
        if (anchored[k]) {
            emit(a, kept, pieces[k].first, pieces[k].second);
            any = true;
        }
    if (!any && n > 0) ++leftOnRepeats_;
}

void OneToOne::emit(const Alignment& a, const std::vector<Run>& runs, std::size_t from, std::size_t to) {
    const Run& f = runs[from];
    const Run& l = runs[to - 1];
    Segment s;
    s.reverse = a.reverse;
    s.l1 = f.t + 1;
    s.r1 = l.t + l.len;
    s.l2 = (a.reverse ? l.q : f.q) + 1;
    s.r2 = a.reverse ? f.q + f.len : l.q + l.len;
    if (s.r1 - s.l1 + 1 < rules_.minLen || s.r2 - s.l2 + 1 < rules_.minLen) return;
    taken1_.add(s.l1 - 1, s.r1);
    taken2_.add(s.l2 - 1, s.r2);
    segments_.push_back(s);
}

void OneToOne::leaveOut(const std::vector<bool>& drop) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < segments_.size(); ++i)
        if (i >= drop.size() || !drop[i]) segments_[k++] = segments_[i];
    segments_.resize(k);
}

namespace {

// One genome's side of the rows: for each row its interval, in that genome's
// order, and the rank of every row in it.
struct Side {
    std::vector<std::size_t> order;  // rows by position
    std::vector<std::size_t> rank;   // row -> place in order
};

Side sideOf(const std::vector<Segment>& rows, bool second) {
    Side s;
    s.order.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) s.order[i] = i;
    std::sort(s.order.begin(), s.order.end(), [&](std::size_t a, std::size_t b) {
        return second ? rows[a].l2 < rows[b].l2 : rows[a].l1 < rows[b].l1;
    });
    s.rank.resize(rows.size());
    for (std::size_t k = 0; k < s.order.size(); ++k) s.rank[s.order[k]] = k;
    return s;
}

// The record holding position p (1-based) of a genome whose records end at
// ends.
std::size_t recordOf(const std::vector<std::int64_t>& ends, std::int64_t p) {
    return static_cast<std::size_t>(std::lower_bound(ends.begin(), ends.end(), p) - ends.begin());
}

}  // namespace

std::vector<bool> unplaced(const std::vector<Segment>& rows, const repeats::Mask& mask1, const repeats::Mask& mask2,
                           const std::vector<std::int64_t>& ends1, const std::vector<std::int64_t>& ends2) {
    std::vector<bool> out(rows.size(), false);
    if (rows.size() < 2) return out;
    const Side one = sideOf(rows, false), two = sideOf(rows, true);
    const std::size_t n = rows.size();
    // Collinear runs along genome 1: the next row in genome 1 is the next
    // (forward) or the previous (reverse) in genome 2, on the same strand,
    // close in both.
    std::vector<std::size_t> runOf(n);
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // [first, last] places in genome-1 order
    for (std::size_t k = 0; k < n; ++k) {
        const Segment& s = rows[one.order[k]];
        bool joins = false;
        if (k > 0) {
            const std::size_t pi = one.order[k - 1];
            const Segment& p = rows[pi];
            const std::size_t r = two.rank[one.order[k]], pr = two.rank[pi];
            const bool next2 = s.reverse ? r + 1 == pr : pr + 1 == r;
            const std::int64_t gap2 = s.reverse ? p.l2 - s.r2 - 1 : s.l2 - p.r2 - 1;
            joins = p.reverse == s.reverse && next2 && s.l1 - p.r1 - 1 <= kRunGap && gap2 <= kRunGap;
        }
        if (joins) runs.back().second = k;
        else runs.emplace_back(k, k);
        runOf[one.order[k]] = runs.size() - 1;
    }
    if (runs.size() < 2) return out;
    // Unaligned bases outside repeat copies in [from, to] of a genome (1-based,
    // inclusive; empty when from > to), or -1 when a record ends inside it:
    // what lies past a record's end is unknown.
    auto freeBases = [](const repeats::Mask& mask, const std::vector<std::int64_t>& ends, std::int64_t from,
                        std::int64_t to) -> std::int64_t {
        if (from > to) return 0;
        const auto it = std::lower_bound(ends.begin(), ends.end(), from);
        if (it != ends.end() && *it < to) return -1;
        return (to - from + 1) - mask.repeatBp(from, to);
    };
    // Whether a run sits alone in one genome, given the places (in that
    // genome's order) of its first and last row: round the circle for a
    // genome of one record, never past the first or last record's end of a
    // genome of several.
    auto isolated = [&](const Side& side, bool second, std::size_t first, std::size_t last, std::int64_t length) {
        const repeats::Mask& mask = second ? mask2 : mask1;
        const std::vector<std::int64_t>& ends = second ? ends2 : ends1;
        const bool circle = ends.size() == 1;
        const std::int64_t total = ends.empty() ? 0 : ends.back();
        const std::int64_t least = std::max(kMinIsolation, length);
        const Segment& a = rows[side.order[first]];
        const Segment& b = rows[side.order[last]];
        const std::int64_t from = second ? a.l2 : a.l1, to = second ? b.r2 : b.r1;
        const Segment& before = rows[side.order[first == 0 ? n - 1 : first - 1]];
        const Segment& after = rows[side.order[last + 1 == n ? 0 : last + 1]];
        const std::int64_t beforeEnd = second ? before.r2 : before.r1, afterStart = second ? after.l2 : after.l1;
        std::int64_t left, right;
        if (first > 0) left = freeBases(mask, ends, beforeEnd + 1, from - 1);
        else if (!circle) left = -1;
        else left = freeBases(mask, ends, beforeEnd + 1, total) + freeBases(mask, ends, 1, from - 1);
        if (last + 1 < n) right = freeBases(mask, ends, to + 1, afterStart - 1);
        else if (!circle) right = -1;
        else right = freeBases(mask, ends, to + 1, total) + freeBases(mask, ends, 1, afterStart - 1);
        return left >= least && right >= least;
    };
    for (const auto& [first, last] : runs) {
        std::int64_t length1 = 0, length2 = 0;
        std::size_t lo2 = n, hi2 = 0;
        for (std::size_t k = first; k <= last; ++k) {
            const std::size_t i = one.order[k];
            length1 += rows[i].r1 - rows[i].l1 + 1;
            length2 += rows[i].r2 - rows[i].l2 + 1;
            lo2 = std::min(lo2, two.rank[i]);
            hi2 = std::max(hi2, two.rank[i]);
        }
        if (std::max(length1, length2) >= kMaxUnplaced) continue;
        // A run shorter than an anchor that breaks the order of its
        // neighbours: the remnant of an alignment whose bulk went elsewhere,
        // or a short repeat, aligned out of place.
        const std::size_t prev = one.order[first == 0 ? n - 1 : first - 1], next = one.order[last + 1 == n ? 0 : last + 1];
        // The order of records (a draft's contigs) is unknown: a run whose
        // neighbour in either genome lies on another record than itself may
        // be in order as far as anyone knows.
        const std::size_t prev2 = two.order[(lo2 + n - 1) % n], next2 = two.order[(hi2 + 1) % n];
        const Segment& head = rows[one.order[first]];
        const Segment& head2 = rows[two.order[lo2]];
        if (recordOf(ends1, rows[prev].l1) != recordOf(ends1, head.l1) ||
            recordOf(ends1, rows[next].l1) != recordOf(ends1, head.l1) ||
            recordOf(ends2, rows[prev2].l2) != recordOf(ends2, head2.l2) ||
            recordOf(ends2, rows[next2].l2) != recordOf(ends2, head2.l2))
            continue;
        const bool reverse = rows[one.order[first]].reverse;
        const bool inOrder = rows[prev].reverse == reverse && rows[next].reverse == reverse &&
                             (reverse ? two.rank[prev] == (hi2 + 1) % n && two.rank[next] == (lo2 + n - 1) % n
                                      : (two.rank[prev] + 1) % n == lo2 && two.rank[next] == (hi2 + 1) % n);
        // A run in order has its place, however much lies unaligned around it
        // (a stretch of divergent sequence); so has a reverse run in place, an
        // inversion whose flanks both genomes share.
        if (inOrder) continue;
        // A run on the other strand than its neighbours that stays next to
        // one of them in genome 2, on the side an inversion leaves it, is an
        // inversion in place: one flank fixes it, and it may be short (a few
        // hundred bases between inverted repeats). Any other run out of order
        // moved (turned or not) and must be as long as a moved segment is.
        const auto at = [&](std::size_t r, std::size_t k) { return two.rank[r] == k % n; };
        const bool inPlace = reverse ? (!rows[prev].reverse && at(prev, lo2 + n - 1)) ||
                                           (!rows[next].reverse && at(next, hi2 + 1))
                                     : (rows[prev].reverse && at(prev, hi2 + 1)) ||
                                           (rows[next].reverse && at(next, lo2 + n - 1));
        const bool small = inPlace ? std::min(length1, length2) < repeats::kMinAnchor
                                   : std::max(length1, length2) < kMinMoved;
        if (!small && !isolated(one, false, first, last, length1) && !isolated(two, true, lo2, hi2, length2))
            continue;
        for (std::size_t k = first; k <= last; ++k) out[one.order[k]] = true;
    }
    return out;
}

void writeBackbone(std::vector<Segment> segments, Output& out) {
    std::sort(segments.begin(), segments.end(),
              [](const Segment& a, const Segment& b) { return a.l2 < b.l2; });
    backbone::writeHeader(out);
    for (const Segment& s : segments) {
        const std::int64_t sign = s.reverse ? -1 : 1;
        backbone::writeRow(out, sign * s.l1, sign * s.r1, s.l2, s.r2);
    }
}

}  // namespace spine::align
