// spineAlign's PAF reader on arbitrary bytes, against two small genomes
// (genome 1: records a of 100 bp and b of 50 bp; genome 2: x of 80 bp and y of
// 40 bp). Whatever it accepts must be well-formed runs inside the records, and
// the segments made of them must share no base and make a well-formed backbone
// file; whatever it refuses must be refused with the line named.
#include <cstdint>
#include <string>
#include <vector>

#include "capture.hpp"
#include "decimal.hpp"
#include "fuzz_util.hpp"
#include "records.hpp"
#include "paf.hpp"
#include "segments.hpp"
#include "text.hpp"

using namespace spine;
using namespace spine::align;
using fuzz::require;

namespace {

// Reads the bytes with readPaf against two fixed genomes whose records lie end to end, so one
// position along the whole identifies a record. A refusal is checked for its line and text and
// ends the run. Accepted alignments are checked run by run, then OneToOne picks segments from
// them, and those are checked for range, length and shared bases. Last, writeBackbone's text is
// split and parsed again to test its row count, signs and order.
align::Genome makeGenome(const char* path, std::vector<std::pair<const char*, std::int64_t>> recs) {
    align::Genome g;
    g.path = path;
    for (auto [name, len] : recs) {
        Record r;
        r.name = name;
        r.length = len;
        // The length so far is this record's start, so it must be read before it grows: a of 100
        // and b of 50 get offsets 0 and 100.
        r.offset = g.length;
        g.length += len;
        g.records.push_back(r);
    }
    g.indexNames(nullptr);
    return g;
}

// Index of the record holding position p (0-based along the concatenation).
std::size_t recordAt(const align::Genome& g, std::int64_t p) {
    // Offsets ascend, so the first record ending past p holds it: in genome 1, 99 is in record 0
    // and 100 in record 1. Position 150 falls through to the failure.
    for (std::size_t i = 0; i < g.records.size(); ++i)
        if (p < g.records[i].offset + g.records[i].length) return i;
    fuzz::fail("position beyond the genome");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so the genomes are built once and shared by later calls; const keeps one input from
    // affecting the next.
    static const align::Genome g1 = makeGenome("g1.fa", {{"a", 100}, {"b", 50}});
    static const align::Genome g2 = makeGenome("g2.fa", {{"x", 80}, {"y", 40}});
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LineReader in(bytes);
    std::vector<Alignment> alignments;
    PafProblem problem;
    if (!readPaf(in, g1, g2, alignments, problem)) {
        require(problem.line > 0 && !problem.what.empty(), "a refusal names the line and what is wrong");
        // Alignments read before the refused line may still be in the vector, so it is bounded
        // here rather than required to be empty.
        require(alignments.size() <= fuzz::lines(bytes).size(), "no more alignments than lines before the refusal");
        return 0;
    }
    require(problem.line == 0 && problem.what.empty(), "no message on success");
    require(alignments.size() <= fuzz::lines(bytes).size(), "at most one alignment per line");

    for (const Alignment& a : alignments) {
        require(!a.runs.empty(), "alignments hold runs");
        // The first run fixes the record pair that every run of the alignment must stay in.
        const std::size_t r1 = recordAt(g1, a.runs.front().t), r2 = recordAt(g2, a.runs.front().q);
        for (std::size_t i = 0; i < a.runs.size(); ++i) {
            const Run& r = a.runs[i];
            require(r.len > 0 && r.t >= 0 && r.q >= 0, "runs are non-empty and inside the genomes");
            // Both ends are looked up, because a run could start in one record and cross into the
            // next; its last base is t + len - 1.
            require(recordAt(g1, r.t) == r1 && recordAt(g1, r.t + r.len - 1) == r1, "runs stay in one genome-1 record");
            require(recordAt(g2, r.q) == r2 && recordAt(g2, r.q + r.len - 1) == r2, "runs stay in one genome-2 record");
            if (i == 0) continue;
            const Run& p = a.runs[i - 1];
            require(p.t + p.len <= r.t, "runs ascend in genome 1 without overlap");
            if (a.reverse)
                require(r.q + r.len <= p.q, "reverse runs descend in genome 2 without overlap");
            else
                require(p.q + p.len <= r.q, "forward runs ascend in genome 2 without overlap");
            // Forward runs of 10 at (0, 0) and (10, 10) touch in both genomes and should have been
            // one run of 20. With the second at (10, 12) there is a gap in genome 2, so they stay
            // apart.
            const bool touch = p.t + p.len == r.t && (a.reverse ? r.q + r.len == p.q : p.q + p.len == r.q);
            require(!touch, "runs that touch in both genomes are merged");
        }
    }

    // The rules vary with the input so that every combination gets tried.
    const SegmentRules rules{1 + static_cast<std::int64_t>(size % 37), 1 + static_cast<std::int64_t>(size % 11)};
    OneToOne picker(rules);
    picker.add(alignments);
    // One counter per base, starting at zero. The post-increment below passes on the first visit
    // to a base and fails on a second.
    std::vector<int> used1(static_cast<std::size_t>(g1.length)), used2(static_cast<std::size_t>(g2.length));
    for (const Segment& s : picker.segments()) {
        require(1 <= s.l1 && s.l1 <= s.r1 && s.r1 <= g1.length, "segment inside genome 1");
        require(1 <= s.l2 && s.l2 <= s.r2 && s.r2 <= g2.length, "segment inside genome 2");
        require(s.r1 - s.l1 + 1 >= rules.minLen && s.r2 - s.l2 + 1 >= rules.minLen, "no segment below the minimum");
        // Segment ends are 1-based and inclusive, hence i - 1 as the index.
        for (auto i = s.l1; i <= s.r1; ++i) require(used1[static_cast<std::size_t>(i - 1)]++ == 0, "genome-1 base in two segments");
        for (auto i = s.l2; i <= s.r2; ++i) require(used2[static_cast<std::size_t>(i - 1)]++ == 0, "genome-2 base in two segments");
    }

    const auto [status, out, err] = testing::capture([&](Output& o, Output&) {
        writeBackbone(picker.segments(), o);
        return 0;
    });
    const std::vector<std::string_view> rows = fuzz::splitOutput(out);
    require(!rows.empty() && rows[0] == "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend", "header first");
    require(rows.size() == picker.segments().size() + 1, "one row per segment");
    // Zero lies below any valid start, so the first row passes the strict comparison too.
    std::int64_t lastL2 = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::string_view f[5];
        require(splitTabs(rows[i], f, 5) == 4, "four fields a row");
        const std::int64_t l1 = parseDecimal(f[0]), r1 = parseDecimal(f[1]), l2 = parseDecimal(f[2]),
                           r2 = parseDecimal(f[3]);
        // The segments held positive ends in both genomes, but a written row may have negative
        // genome-1 ends, and then both must be negative.
        require((l1 < 0) == (r1 < 0) && l2 > 0 && r2 >= l2, "signs on the genome-1 ends only, together");
        require(l2 > lastL2, "rows in ascending genome-2 order");
        lastL2 = l2;
    }
    return 0;
}
