// spineOrigin: where replication of a bacterial chromosome starts and ends,
// read from its sequence.
//
// Replication runs both ways from the origin (oriC) to the terminus, and the
// two replichores wear their strands differently: the leading strand of each
// carries more G than C (and, less reliably, more T than A). Walking along the
// chromosome and adding +1 for every G and -1 for every C, the sum falls along
// the replichore whose leading strand is the reverse strand and rises along the
// other: its minimum marks the origin, its maximum the terminus. Where the
// chromosome's G/C walk has no such shape, the T/A walk is tried. Near the
// minimum, a cluster of DnaA boxes (TTATCCACA, where the initiator binds, and
// its one-mismatch neighbours, on either strand) places the origin more
// precisely and says which end of a T/A walk is the origin.
//
// Every genome file gives one row of a small table (common/replicationtable):
// its origin and terminus as positions in the file's concatenation of records
// (position 1 being the first base of the first record, as the aligners and
// spineStats count), with a confidence, or "unknown" rather than a guess for a
// draft of many contigs, a genome too short to tell, or one without a clear
// skew.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "genome.hpp"
#include "output.hpp"
#include "replicationtable.hpp"

namespace spine::origin {

inline constexpr std::string_view kProgram = "spineOrigin";

inline constexpr std::string_view kUsage =
    "usage: spineOrigin [--name NAME] GENOME... > REPLICATION_TSV\n"
    "Finds the origin and the terminus of replication of each genome (FASTA, FASTQ or GenBank,\n"
    "plain or gzip) from its cumulative GC skew (AT skew where GC is flat), refined by a\n"
    "cluster of DnaA boxes near the origin, and writes a header line and one row per genome:\n"
    "genome, length, record, origin, terminus, confidence (high, medium, low or unknown),\n"
    "skew, amplitude, fit, arms, dnaa_boxes. Positions count from 1 along the file's records\n"
    "in order; a draft of many contigs or a genome without a clear skew is unknown (NA).\n"
    "  --name NAME  the genome's name in the table (only with one GENOME; default: the file\n"
    "               name without .gz and its extension)\n"
    "  -h, --help   this text; --version: the version\n";

// A chromosome is the genome's longest record; a genome whose longest record
// holds less than this share of its bases is a draft (or several genomes in one
// file) and has no one origin.
inline constexpr double kChromosomeShare = 0.5;
// Shorter chromosomes are not read: the skew of a few kb says nothing.
inline constexpr std::int64_t kMinChromosome = 20000;
// The walk is summed in this many bins at most (a finer grain adds nothing to
// a position good to a fraction of a percent).
inline constexpr std::int64_t kBins = 8192;


// DnaA boxes: the consensus, and how far around the skew's minimum a cluster
// is looked for (a share of the chromosome, at least kBoxReachMin bp), the
// stretch a cluster must fit in and the boxes it needs.
inline constexpr std::string_view kDnaABox = "TTATCCACA";
inline constexpr double kBoxReach = 0.005;
inline constexpr std::int64_t kBoxReachMin = 5000;
inline constexpr std::int64_t kClusterSpan = 600;
inline constexpr int kClusterBoxes = 4;

enum class SkewKind { None, GC, AT };

// What the sequence tells.
struct Estimate {
    Confidence confidence = Confidence::Unknown;
    SkewKind skew = SkewKind::None;
    std::size_t record = 0;    // the chromosome (valid when hasRecord)
    bool hasRecord = false;
    std::int64_t origin = 0;    // 1-based in the concatenation; 0 when unknown
    std::int64_t terminus = 0;
    double amplitude = 0;       // the walk's range over its random-walk scale
    double fit = 0;             // share of the walk's variance the two arms explain
    double arms = 0;            // the shorter arm's share of the chromosome (0.5 at best)
    int boxes = 0;              // DnaA boxes in the cluster at the origin (0: none found)
};

// The estimate for one chromosome's bases (letters as the reader gives them).
// offset is the chromosome's place in the concatenation.
Estimate estimateChromosome(std::string_view bases, std::int64_t offset);

// The estimate for a whole genome: its chromosome picked, or unknown for a
// draft or a short genome.
Estimate estimate(const Genome& g);

// The rows of the table.
void writeHeader(Output& out);
void writeRow(Output& out, std::string_view name, const Genome& g, const Estimate& e);

int run(std::span<const char* const> args, Output& out, Output& err);

}  // namespace spine::origin
