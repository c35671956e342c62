// From pairwise alignments to the segments of a two-genome backbone file.
//
// An alignment is kept as its gap-free runs: stretches where every base of
// genome 1 faces one base of genome 2 (matches and mismatches alike). Between
// two runs lies an insertion, a deletion or both. Alignments are taken best
// first; each keeps only the bases that no better alignment has taken in either
// genome, so every base ends in at most one segment and a repeat goes to its
// best match. What is left of an alignment is cut into segments wherever the
// two genomes part by at least minGap bp, where the small indels inside a
// segment have moved its diagonal by more than maxDrift bp since its first
// base, or where a segment would reach over bases already taken; segments
// shorter than minLen bp in either genome are dropped before they take
// anything.
//
// A row of the backbone says only where it starts and ends in both genomes;
// whoever reads it puts the bases between on the straight line joining its
// corners. Within a segment every gap-free run lies within maxDrift of the
// first run's diagonal, and so do both ends of that line, so no aligned base
// lies more than 2 * maxDrift bp off the line. Between distant genomes the
// small indels add up to hundreds of bases over a long block; uncut, the middle
// of such a row would be read that far from its partner.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "output.hpp"
#include "repeattable.hpp"

namespace spine::align {

// Positions are 0-based along the concatenated records of each genome. On the
// forward strand base t + i of genome 1 faces base q + i of genome 2; on the
// reverse strand it faces q + len - 1 - i.
struct Run {
    std::int64_t t = 0, q = 0, len = 0;
};

struct Alignment {
    bool reverse = false;
    std::int64_t score = 0;
    std::vector<Run> runs;  // ascending in genome 1, disjoint in both genomes
    // minimap2's identical bases and alignment columns (gaps included), where
    // it reported them.
    std::int64_t matches = 0, columns = 0;
};

// 1-based, inclusive, both ends positive.
struct Segment {
    std::int64_t l1 = 0, r1 = 0, l2 = 0, r2 = 0;
    bool reverse = false;
};

struct SegmentRules {
    std::int64_t minGap = 1;
    std::int64_t minLen = 1;
    // Every base of a row within 100 bp of the line between its corners.
    std::int64_t maxDrift = 50;
};

// Disjoint half-open intervals [from, to).
class IntervalSet {
public:
    void add(std::int64_t from, std::int64_t to);
    bool anyIn(std::int64_t from, std::int64_t to) const;
    // Appends the parts of [from, to) outside the set, in ascending order.
    void freeParts(std::int64_t from, std::int64_t to, std::vector<std::pair<std::int64_t, std::int64_t>>& out) const;
    // The set's intervals, in order.
    const std::map<std::int64_t, std::int64_t>& intervals() const { return iv_; }

private:
    std::map<std::int64_t, std::int64_t> iv_;  // start -> end
};

class OneToOne {
public:
    explicit OneToOne(SegmentRules rules) : rules_(rules) {}

    // The repeat copies of both genomes (positions along the records laid end
    // to end): from now on a segment that touches a copy is taken only where
    // unique sequence anchors it: repeats::kMinAnchor bases outside copies in
    // both genomes, in the segment or in segments of the same alignment that
    // it continues across gaps shorter than that. Other segments take nothing:
    // their copies stay free for an alignment that unique sequence anchors.
    // The masks must outlive the picker.
    void setRepeats(const repeats::Mask* genome1, const repeats::Mask* genome2) {
        mask1_ = genome1;
        mask2_ = genome2;
    }
    // Alignments left out whole so far for resting on repeats alone.
    std::size_t leftOnRepeats() const { return leftOnRepeats_; }

    // Takes the alignments best first (higher score; ties: earlier in genome 1,
    // then in genome 2, forward before reverse), after every alignment added
    // before. Runs must be well formed (see Alignment); checked by the callers.
    void add(std::vector<Alignment> alignments);

    // Segments so far, in the order they were taken.
    const std::vector<Segment>& segments() const { return segments_; }
    // Leaves out the segments whose entry in drop is true (drop holds one
    // entry per segment). Their bases stay taken: nothing is aligned after.
    void leaveOut(const std::vector<bool>& drop);
    const IntervalSet& taken1() const { return taken1_; }
    const IntervalSet& taken2() const { return taken2_; }

private:
    void addOne(const Alignment& a);
    void emit(const Alignment& a, const std::vector<Run>& runs, std::size_t from, std::size_t to);

    SegmentRules rules_;
    const repeats::Mask* mask1_ = nullptr;
    const repeats::Mask* mask2_ = nullptr;
    std::size_t leftOnRepeats_ = 0;
    IntervalSet taken1_, taken2_;
    std::vector<Segment> segments_;
};

// Homology without a place. Mobile elements that are single-copy in each
// genome (two prophages that share a gene, a plasmid-borne island) share
// stretches that lie in different sites of the two genomes. Where such a
// stretch breaks the order of its neighbours and sits alone amid sequence
// the other genome does not align to, at
// least as long as itself on both sides, in either genome, nothing tells
// where it would lie in the other genome's order: it is a shared gene of two
// accessory regions, not a segment of the backbone that moved or turned, and
// every such row would count as two breakpoints. A rearranged segment is
// flanked by aligned sequence in both genomes (at its old and its new site),
// so it never sits alone. Bases of repeat copies do not count as unaligned
// sequence (copies stay unaligned where they cannot be placed, and an
// IS-mediated move is flanked by them), and the sequence beyond the end of a
// record other than a lone circle is unknown, so a stretch next to one is
// never alone on that side.
//
// A run that breaks the order of its neighbours has no place either when it
// is too short to be a rearranged segment. An inversion in place (a run on
// the other strand than its neighbours in genome 1 that stays next to one of
// them in genome 2, where an inversion leaves it) may be short, a few hundred
// bases between inverted repeats: it needs repeats::kMinAnchor. Any other run
// out of order moved, turned or not, and needs kMinMoved: a transposon
// carries a kilobase at least, and so do the moves of recombination between
// repeat copies. Shorter ones are the remnant of an alignment whose bulk
// better ones took, two pieces of a diverged tandem duplication paired
// crosswise, a short repeat paired out of place.
//
// Rows are taken in collinear runs (neighbours in both genomes on one
// strand, at most kRunGap apart); true for every segment of a run that has
// no place, whose longer side is under kMaxUnplaced. ends1 and ends2: the end of
// every record (position along the records laid end to end, 0-based
// exclusive), in order.
inline constexpr std::int64_t kRunGap = 1000, kMinIsolation = 1000, kMaxUnplaced = 20000, kMinMoved = 1000;
std::vector<bool> unplaced(const std::vector<Segment>& segments, const repeats::Mask& mask1,
                           const repeats::Mask& mask2, const std::vector<std::int64_t>& ends1,
                           const std::vector<std::int64_t>& ends2);

// The two-genome backbone file: the header line, then one row per segment in
// ascending genome-2 order, a reversed segment with its genome-1 ends negative.
void writeBackbone(std::vector<Segment> segments, Output& out);

}  // namespace spine::align
