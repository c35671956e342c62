// spineAlign: two genomes in, their two-genome backbone file out, aligned with
// minimap2's library or converted from alignments the user already has.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output.hpp"
#include "repeattable.hpp"

namespace spine::align {

inline constexpr std::string_view kProgram = "spineAlign";

struct Options {
    std::string preset = "auto";
    int threads = 0;  // 0: all cores
    std::int64_t minGap = 15;
    std::int64_t minLen = 30;
    const char* paf = nullptr;
    const char* each = nullptr;     // a list of genomes 2 and their outputs
    const char* repeats = nullptr;  // where to write the repeat table
    bool repeatsOnly = false;       // the repeat table on standard output, no alignment
    const char* genome1 = nullptr;
    const char* genome2 = nullptr;  // nullptr with each
};

// One line of an --each list: a genome 2, the backbone file to write for it
// and, when given, the file for the pair's repeat table.
struct EachPair {
    std::string genome2, output, repeats;
    std::uint64_t line = 0;  // in the list
};

// Reads an --each list: lines GENOME2<TAB>OUTPUT[<TAB>REPEATS], blank lines
// and lines starting with '#' skipped. False with "PROG: PATH: line N: WHAT"
// on err for a line that is not one, an output named twice, or a list naming
// no genome.
bool readEachList(std::string_view text, std::string_view path, std::vector<EachPair>& pairs, Output& err);

// Reads the command line into opts. Returns the exit status when the run ends
// there (help or version written: 0; a mistake reported with the usage on err:
// 1), nothing when the work goes on.
std::optional<int> parseOptions(std::span<const char* const> args, Options& opts, Output& out, Output& err);

std::string usage();

class Mapper;
class OneToOne;
class SelfIndex;
struct Genome;
struct GenomeCopies;
// Aligns genome 2 against genome 1 (indexed in mapper) into picker: whole
// records first (firstPass), then what is left of genome 2 again, piece by
// piece (remapRounds).
void alignAll(const Genome& g2, const Mapper& mapper, OneToOne& picker);
void firstPass(const Genome& g2, const Mapper& mapper, OneToOne& picker);
void remapRounds(const Genome& g2, const Mapper& mapper, OneToOne& picker);

// minimap2 maps one query on one thread: a complete genome 2, one record,
// would keep every core but one idle through the first pass. Records longer
// than kPiece are mapped in pieces of at most kPiece + kPieceOverlap bases,
// each overlapping the next by kPieceOverlap, and the hits of two neighbours
// that cross their overlap are joined again (joinPieces). The pieces depend on
// the genome alone, never on the threads, so neither does the output.
inline constexpr std::int64_t kPiece = 250000, kPieceOverlap = 10000;
struct Query;
std::vector<Query> firstPassQueries(const Genome& g2);

// Joins the hits of neighbouring pieces of one record (queries in record
// order, each overlapping the next) that cross the overlap: a hit of one piece
// and a hit of the next on the same strand that align one base pair alike
// (the same bases of both genomes facing each other) are one alignment, cut
// at the middle of the longest stretch they align alike. Every hit joined to
// another is replaced by the joined one; the rest are kept as they are.
struct Alignment;
std::vector<Alignment> joinPieces(const std::vector<Query>& queries, std::vector<std::vector<Alignment>> hits,
                                  const Genome& g2);

// The parts of g outside taken of at least minLength bases, each a record that
// keeps its place in g (offset), so that hits against it land where they lie in g.
class IntervalSet;
Genome untakenGenome(const Genome& g, const IntervalSet& taken, std::int64_t minLength);

// Genomes 10% and more apart leave pieces unaligned whose seeds the whole
// genome's index cannot tell from chance. What is left unaligned of genome 2 is
// mapped again against what is left of genome 1 alone, with denser and shorter
// seeds (the "leftover" settings), unless more than kMaxLeftover bases of genome
// 1 are left.
void alignLeftovers(const Genome& g1, const Genome& g2, int threads, OneToOne& picker);

struct Segment;
// Says on err when less than half of the shorter genome is aligned: how much,
// the divergence estimate (when >= 0) and what to try. preset is the one
// aligned with, or "none" where auto found the genomes too far apart to try.
// about, when not empty, names the genome 2 in the message ("PROG: ABOUT:
// warning: ...") for runs over many.
void warnIfLittleAligned(const Genome& g1, const Genome& g2, const std::vector<Segment>& segments,
                         const std::string& preset, double estimate, Output& err, std::string_view about = {});

struct MapSettings;
// Genome 1 ready for any number of genomes 2: the minimap2 index of each
// preset is built the first time a genome 2 needs it and kept for the next
// (with auto, every genome needs the near index for its estimate, and the
// distant one only those found 10% apart or more). Indexing a 5 Mb genome
// takes a fifth of the time of aligning a pair of them (0.3-0.45 s of about
// 2 s), on one thread whatever -t says.
class Reference {
public:
    // preset as on the command line (auto included); threads > 0.
    Reference(const Genome& g1, std::string preset, int threads);
    ~Reference();
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    // Aligns g2 into picker as spineAlign GENOME1 GENOME2 does, the warning
    // on err (see warnIfLittleAligned for about): the repeat copies of both
    // genomes found first (into table), and only copies that unique sequence
    // anchors paired. False, with the message on err, when minimap2 cannot
    // index genome 1 or 2.
    bool align(const Genome& g2, OneToOne& picker, repeats::Table& table, Output& err, std::string_view about = {});

    // The repeat table of genome 1 and g2 alone (genome 1's copies are found
    // once, for every genome 2). False with the message on err when minimap2
    // cannot index either genome.
    bool repeatsOf(const Genome& g2, repeats::Table& table, Output& err);

    // Builds the index every genome 2 needs first (auto: near), so that it can
    // be built on a thread of its own while genome 2 is read; a failure is
    // reported by the align() that needs the index.
    void prepare();

private:
    bool alignWith(const Genome& g2, OneToOne& picker, Output& err, std::string_view about);
    const Mapper* mapper(const std::string& preset, Output& err);
    std::string firstPreset() const { return preset_ == "auto" ? "near" : preset_; }
    const Genome& g1_;
    std::string preset_;
    int threads_;
    std::vector<std::pair<std::string, std::unique_ptr<Mapper>>> mappers_;
    std::string prepareError_;  // why prepare() could not index genome 1
    std::unique_ptr<SelfIndex> self1_;  // genome 1 against itself, once made
    std::unique_ptr<GenomeCopies> copies1_;
};

// The whole program: args are the command-line arguments after the program name.
// Returns the exit status. Nothing reaches out unless the whole backbone does.
int run(std::span<const char* const> args, Output& out, Output& err);

}  // namespace spine::align
