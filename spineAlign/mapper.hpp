// Whole-genome alignment of genome 2 against genome 1 with minimap2's library.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "records.hpp"
#include "segments.hpp"

namespace spine::align {

// How genome 1 is indexed and genome 2 aligned to it. "near" and "distant"
// are this program's own (see Mapper::init); asm5, asm10 and asm20 are
// minimap2's presets. "auto" is not a preset here: the caller chooses near or
// distant from estimateDivergence().
struct MapSettings {
    std::string preset = "near";
    int threads = 1;
};

// Below this estimated divergence "auto" takes the near preset, from it on the
// distant one (see estimateDivergence and the man page's DEFAULTS).
inline constexpr double kDistantFrom = 0.10;

// Where the distant preset's chains span less than this share of the
// estimate's windows, "auto" aligns nothing: the genomes share too little, or
// lie further apart than minimap2 aligns, and a whole alignment would cost
// several times a successful one for scraps. Measured on 0.5 Mb simulated
// pairs: 0.91, 0.85, 0.71-0.75 and 0.55-0.60 at 25, 30, 33 and 36% divergence
// (each aligned whole), 0.17-0.20 at 40% (10-14% aligned in 20-24 s).
inline constexpr double kDistantCoverage = 1.0 / 3;

// A stretch of one genome-2 record to map: bases [from, to) of record `record`.
struct Query {
    std::size_t record = 0;
    std::int64_t from = 0, to = 0;
};

// The stretches of genome 2 of at least minLength bases that lie in no
// interval of taken (positions along the concatenated records), each within
// one record, in genome-2 order.
std::vector<Query> untakenStretches(const Genome& g2, const IntervalSet& taken, std::int64_t minLength);

// minimap2's index of genome 1 and its mapping options.
class Mapper {
public:
    Mapper();
    ~Mapper();
    Mapper(const Mapper&) = delete;
    Mapper& operator=(const Mapper&) = delete;

    // Indexes genome 1. Returns false with a message in *error when the preset
    // is unknown or minimap2 cannot index the records.
    bool init(const Genome& g1, const MapSettings& settings, std::string* error);

    // Maps the stretches of genome 2 side by side on the configured threads and
    // returns every hit (primary and secondary, both strands) as gap-free runs,
    // in the order of the queries.
    std::vector<Alignment> map(const Genome& g2, const std::vector<Query>& queries) const;
    // The same, the hits of each query apart (in the order of the queries).
    std::vector<std::vector<Alignment>> mapEach(const Genome& g2, const std::vector<Query>& queries) const;

    // A chain of seeds without its alignment: the stretches of both genomes
    // it spans (half-open, along the records laid end to end) and its seeds.
    struct Chain {
        std::int64_t t0 = 0, t1 = 0, q0 = 0, q1 = 0;
        bool reverse = false;
        std::int32_t seeds = 0;
    };
    // Every chain (primary and secondary) of each query, not aligned: a
    // tenth of the cost of the alignments where many chains overlap.
    std::vector<std::vector<Chain>> chainEach(const Genome& g2, const std::vector<Query>& queries) const;
    // The identity of a chain's two stretches estimated from its seeds
    // (thousandths; see estimateDivergence).
    int chainIdentity(const Chain& c) const;

    // The divergence of genome 2 from genome 1 (share of bases that differ),
    // estimated in a fraction of the time an alignment takes: windows spread
    // over genome 2 are chained against the index without being aligned, and
    // the share of a chain's seeds that match exactly gives the chance that a
    // seed-long word survives unchanged. divergence is -1 when no window
    // chains at all (the genomes are too far apart for these seeds, or share
    // nothing); covered is the share of the windows' bases that chains span.
    struct Estimate {
        double divergence = -1;
        double covered = 0;
    };
    Estimate estimateDivergence(const Genome& g2) const;

private:
    struct State;
    template <class Each>
    void forEachHit(const Genome& g2, const std::vector<Query>& queries, bool align, Each each) const;
    std::unique_ptr<State> s_;
    const Genome* g1_ = nullptr;
    int threads_ = 1;
};

}  // namespace spine::align
