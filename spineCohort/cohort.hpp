// spineCohort: a cohort of genomes, each aligned against one reference by the
// pair pipeline, seen at once.
//
// Input, per genome: what spinePair leaves for REF_vs_NAME, the oriented
// backbone (genome 2 turned and its contigs ordered against the reference)
// and spineOrient's map of genome 2's records. Those two keep every coordinate
// exact: the backbone's rows are the aligner's own ends in both genomes, and
// the map takes each oriented position back to its record, position and
// strand in the genome's file. The listing renumbers the rows (it keeps their
// ends but drops the records), so it would need the map beside it anyway.
// With --repeats, also the pair's repeat table (spineAlign --repeats): the
// insertion sequences and rRNA operons of both genomes.
//
// What it finds:
//  - per genome, its collinear blocks on the reference: runs of rows that
//    follow each other in both genomes on one strand and in one record, after
//    blocks shorter than --min-unit are left out as the noise of repeats and
//    short matches (they are removed from the smallest up, so a long block
//    broken only by noise joins up again); with repeat tables, so are blocks
//    with fewer than repeats::kMinAnchor bp outside repeat copies (a copy
//    paired with one elsewhere: nothing fixes its partner);
//  - the breakpoints: where two blocks meet on the reference and the genome
//    holds them apart (two contigs' loose ends are no breakpoint: the draft
//    does not know how they join), and where one block skips --min-unit bp or
//    more of the reference (a region the genome lacks or replaced), repeat
//    copies not counted: a copy one genome lacks at a site is an insertion
//    inside a unit, not a unit of its own. Both ends of the reference's
//    unaligned stretch there are cuts;
//  - the cuts of all genomes, merged where they lie within --tolerance bp of
//    each other (the same event, its ends placed a few bases apart by each
//    alignment) at the lower median of the cluster; the reference's record
//    starts are cuts too. An earlier run's units (--units) keep their ends:
//    a cluster that reaches one takes it, so adding genomes never moves them;
//  - the synteny units: the stretches of the reference between consecutive
//    cuts, --min-unit bp or longer, named U<start>-<end> after their first and
//    last reference position (a unit that runs over the end of a circular
//    reference ends before it starts). A unit a genome does not split keeps
//    its name;
//  - where each unit lies in every genome (present when half its bases or more
//    align there), its strand, and which units are core (present in
//    --core-fraction of the genomes or more, the reference included). A unit
//    whose bases lie mostly in the reference's repeat copies is never core,
//    so it sets no arrangement type apart: where a copy lies in a genome may
//    rest on which copy the aligner paired it with;
//  - every genome's signed circular order of the units, read so that the core
//    units' bases lie mostly forward, starting at the first core unit at or
//    after the reference's origin: the arrangement. Complete genomes with the
//    same order of core units share a type. A draft takes the type, among
//    those of the complete genomes, that its contigs fit (double-cut-and-join
//    distance 0 with its contig ends joined as well as they can be; the
//    largest such type), or a type of its own;
//  - inversions: runs of units consecutive on the reference, reversed in a
//    genome and in falling order there, with the genomes that carry each;
//  - breakpoint and DCJ distances between every two genomes on the units both
//    hold (common/arrangement), neighbour joining on the DCJ distances, and a
//    picture;
//  - with repeat tables, the insertions: repeat copies that lie at a site in
//    some genomes and not in others, found where a genome's rows on both
//    sides of the site are collinear and only one side's unaligned stretch
//    holds a copy; each with its reference position, family, length and the
//    genomes that carry it.
// Genomes are sorted by name (the reference first) before anything is
// worked out, so the order they are given in changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orientmap.hpp"
#include "output.hpp"

namespace spine::cohort {

inline constexpr std::string_view kProgram = "spineCohort";

inline constexpr std::string_view kUsage =
    "usage: spineCohort [options] REFERENCE [PAIR...]\n"
    "Finds the synteny units, arrangement types, inversions and rearrangement distances of a cohort of\n"
    "genomes aligned against one reference. REFERENCE is the reference genome (any genome file or its\n"
    ".fai); each PAIR is what spinePair wrote for the reference and one genome, named by the path\n"
    "without its ending (OUTDIR/REF_vs_NAME: it reads OUTDIR/REF_vs_NAME.oriented.backbone and\n"
    "OUTDIR/REF_vs_NAME.map.tsv). Writes PREFIX.units.bed, PREFIX.units.tsv, PREFIX.types.tsv,\n"
    "PREFIX.type_orders.tsv, PREFIX.inversions.tsv, PREFIX.breakpoints.tsv, PREFIX.dcj.tsv,\n"
    "PREFIX.tree.nwk and PREFIX.svg, and one summary line on standard output.\n"
    "  -o, --out PREFIX        the output files' prefix (default: cohort)\n"
    "  --pairs FILE            more PAIRs, one per line\n"
    "  --origin POS            the reference's origin of replication (default 1)\n"
    "  --terminus POS          its terminus (default: opposite the origin)\n"
    "  --replication FILE      the reference's origin and terminus from spineOrigin's table\n"
    "  --min-unit BP           the shortest unit and collinear block kept (default 990)\n"
    "  --tolerance BP          breakpoints this close are one (default 100)\n"
    "  --core-fraction F       a unit present in this share of the genomes is core (default 1)\n"
    "  --units BED             an earlier run's PREFIX.units.bed: its units keep their ends\n"
    "  --repeats               also read each PAIR's repeat table (PAIR.repeats.tsv, spineAlign --repeats):\n"
    "                          a copy only some genomes hold at a site cuts no unit, repeat copies set no\n"
    "                          type apart, and PREFIX.insertions.tsv lists such copies\n";

inline constexpr std::int64_t kDefaultMinUnit = 990;
inline constexpr std::int64_t kDefaultTolerance = 100;

struct Options {
    std::string reference;
    std::vector<std::string> pairs;  // from the command line
    std::string pairsFile;
    std::string out = "cohort";
    std::int64_t origin = 1;
    std::optional<std::int64_t> terminus;
    bool originGiven = false;
    std::string replication;  // spineOrigin's table of the reference; empty: none
    std::int64_t minUnit = kDefaultMinUnit;
    std::int64_t tolerance = kDefaultTolerance;
    // The core share as a fraction coreNum / coreDen (exact).
    std::int64_t coreNum = 1, coreDen = 1;
    std::string units;  // earlier units; empty: none
    bool repeats = false;  // read every pair's repeat table
};

std::optional<int> parseOptions(std::span<const char* const> args, Options& opt, Output& out, Output& err);

// Takes the reference's origin and terminus from opt.replication (spineOrigin's
// row for a genome of the given length) unless --origin gave one. An unknown
// estimate keeps position 1 and says so on err; a table of another genome, or
// one that cannot be read, is reported and returns false.
bool useReplication(Options& opt, std::int64_t length, Output& err);

// The name a genome file or pair path stands for: its last path component
// without ".gz", without ".fai", without its extension (as spinePair names a
// pair after its genomes).
std::string genomeName(std::string_view path);

// One record of the reference.
struct RefRecord {
    std::string name;
    std::int64_t offset = 0, length = 0;
};

// One genome's input. The texts, when set, stand for the files (tests and
// fuzzing); the paths then only name them in messages.
struct PairSource {
    std::string genome;
    std::string prefix;           // as given
    std::string listFile;         // the --pairs file that named it ("" from the command line)
    std::uint64_t listLine = 0;   // its line there
    const std::string* backboneText = nullptr;
    const std::string* mapText = nullptr;
    const std::string* repeatsText = nullptr;
    std::string backbonePath() const { return prefix + ".oriented.backbone"; }
    std::string mapPath() const { return prefix + ".map.tsv"; }
    std::string repeatsPath() const { return prefix + ".repeats.tsv"; }
};

struct Input {
    std::string referenceName;
    std::string referencePath;
    std::vector<RefRecord> records;
    std::int64_t length = 0;
    std::vector<PairSource> pairs;
    bool repeats = false;  // every pair has a repeat table
    // An earlier run's units, when given.
    std::string unitsPath;
    const std::string* unitsText = nullptr;
};

// Every output file's contents, by the ending of its name.
struct Outputs {
    std::vector<std::pair<std::string, std::string>> files;  // (ending, contents)
    std::string summary;                                     // the line for standard output
};

// Works out everything. False after a fault reported on err.
bool analyse(const Input& in, const Options& opt, Outputs& result, Output& err);

// Reads the names of PAIRs from a --pairs file (blank lines skipped).
bool readPairList(std::string_view text, std::string_view path, std::vector<PairSource>& pairs, Output& err);

// Checks the PAIRs against the reference's name and one another: each must be
// REF_vs_NAME, every NAME once and none the reference's.
bool nameGenomes(Input& in, Output& err);

// The whole program.
int run(std::span<const char* const> args, Output& out, Output& err);

// Writes the outputs under PREFIX, each whole or not at all; nothing is
// renamed into place before every file has been written.
int writeOutputs(const Outputs& result, const std::string& prefix, Output& out, Output& err);

}  // namespace spine::cohort
