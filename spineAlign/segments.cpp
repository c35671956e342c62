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
    if (mask1_ && mask2_ && !kept.empty()) {
        std::int64_t unique1 = 0, unique2 = 0;
        for (const Run& r : kept) {
            unique1 += r.len - mask1_->repeatBp(r.t + 1, r.t + r.len);
            unique2 += r.len - mask2_->repeatBp(r.q + 1, r.q + r.len);
        }
        if (std::min(unique1, unique2) < repeats::kMinAnchor) {
            ++leftOnRepeats_;
            return;
        }
    }
    // Cut where the genomes part by minGap or more, where the diagonal has
    // moved by more than maxDrift since the segment's first run, or where bases
    // between two runs belong to a segment already taken. The diagonal of a run
    // is what stays constant along it: genome-2 minus genome-1 position on the
    // forward strand, their sum on the reverse one.
    auto diagonal = [&](const Run& r) { return a.reverse ? r.t + r.q + r.len - 1 : r.q - r.t; };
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
            if (i > start) emit(a, kept, start, i);
            start = i;
        }
    }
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
