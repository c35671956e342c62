// spineOrigin on arbitrary bytes read as a genome: whatever the reader takes
// gets an estimate whose origin and terminus, when known, are two positions
// of the chromosome it names; its row of the replication table has every
// column and reads back, through the reader spineStats and spinePlot use, as
// the same origin, terminus and confidence. The skew of a chromosome is
// fuzzed through its bases directly too (short inputs repeated to the
// smallest chromosome read).
#include <cstdint>
#include <string>

#include "fuzz_util.hpp"
#include "genome.hpp"
#include "origin.hpp"
#include "replicationtable.hpp"

using namespace spine;
using fuzz::require;

namespace {

void checkEstimate(const Genome& g, const origin::Estimate& e) {
    if (e.confidence == Confidence::Unknown) return;
    require(e.hasRecord, "a known origin lies in a record");
    const GenomeRecord& r = g.records[e.record];
    for (std::int64_t p : {e.origin, e.terminus})
        require(p > r.offset && p <= r.offset + r.length, "origin and terminus lie in the chromosome");
    require(e.origin != e.terminus, "origin and terminus apart");
    require(e.arms >= 0 && e.arms <= 0.5, "the shorter arm is at most half");
    require(e.fit >= 0 && e.fit <= 1, "the fit is a share");
}

void checkRow(const Genome& g, const origin::Estimate& e) {
    std::string text;
    {
        Output out(&text);
        origin::writeHeader(out);
        origin::writeRow(out, "g", g, e);
    }
    std::vector<ReplicationRow> rows;
    ReplicationProblem p;
    require(readReplicationText(text, rows, p), "the row reads back");
    require(rows.size() == 1, "one row");
    require(rows[0].length == g.length, "the length reads back");
    require(rows[0].confidence == e.confidence, "the confidence reads back");
    require(rows[0].known == (e.confidence != Confidence::Unknown), "known reads back");
    if (rows[0].known) require(rows[0].origin == e.origin && rows[0].terminus == e.terminus, "positions read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Genome g;
    GenomeProblem problem;
    if (readGenomeText(bytes, "fuzz.fa", GenomeNeeds::Sequences, g, problem)) {
        const origin::Estimate e = origin::estimate(g);
        checkEstimate(g, e);
        checkRow(g, e);
    }
    // The bytes as a chromosome's bases, repeated up to the smallest one read.
    if (size > 0 && size <= 4096) {
        std::string s;
        while (static_cast<std::int64_t>(s.size()) < origin::kMinChromosome) s.append(bytes);
        Genome one;
        one.records.push_back({"chr", static_cast<std::int64_t>(s.size()), 0, 1});
        one.sequences.push_back(s);
        one.length = static_cast<std::int64_t>(s.size());
        const origin::Estimate e = origin::estimate(one);
        checkEstimate(one, e);
        checkRow(one, e);
    }
    return 0;
}
