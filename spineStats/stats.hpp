// spineStats: what a backbone listing tells, as one row of a table.
//
// Reads the listing that spineTrace writes, once, as a stream, and prints a
// header line and one tab-separated row: how much of each genome the backbone,
// the forward rows off it (HOM) and the reverse rows (RC) cover; the inversions
// (runs of reverse rows that keep their order, read backwards, in genome 2);
// and how far apart the two circular orders of the rows are (breakpoints and
// the double-cut-and-join distance). Many pairs' rows concatenate into one
// table. With --inversions, one line per inversion goes to a file of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bigalloc.hpp"
#include "listingfigures.hpp"
#include "listingrow.hpp"
#include "order.hpp"
#include "output.hpp"
#include "repeattable.hpp"
#include "replicationtable.hpp"

namespace spine::stats {

inline constexpr std::string_view kProgram = "spineStats";

inline constexpr std::string_view kUsage =
    "usage: spineStats LISTING [--length1 N --length2 N] [--origin1 P --origin2 P]\n"
    "                  [--replication1 FILE --replication2 FILE] [--inversions FILE] [--map MAP]\n"
    "                  [--repeats TABLE]\n"
    "Counts what the backbone listing written by spineTrace tells (backbone and reverse length in\n"
    "each genome, inversions, breakpoints, double-cut-and-join distance) and writes a header line\n"
    "and one tab-separated row. --length1/--length2 give the genome lengths (for the shares of each\n"
    "genome and the inversions' positions), --origin1/--origin2 the origins of replication\n"
    "(default 1), --replication1/--replication2 spineOrigin's tables (the estimated origin and\n"
    "terminus, unless --origin1/--origin2 is given; adds the columns of the origins used),\n"
    "--inversions a file for one line per inversion, --map spineOrient's map of a draft genome 2\n"
    "(no adjacency across a join of two contigs; adds the column contig_joins), --repeats\n"
    "spineAlign's repeat table of the two genomes (the inversion lines gain the repeat copy at\n"
    "each end in each genome, and whether the two are inverted copies of one repeat).\n";

struct Options {
    std::string listing;
    std::optional<std::int64_t> length[2];
    std::int64_t origin[2] = {1, 1};
    bool originGiven[2] = {false, false};
    std::string replication[2];  // spineOrigin's table of each genome; empty: none
    OriginSource originSource[2] = {OriginSource::Default, OriginSource::Default};
    std::optional<std::int64_t> terminus[2];  // the estimated terminus (else origin + length/2)
    std::string inversions;  // empty: none
    std::string map;         // spineOrient's map of genome 2; empty: none
    std::string repeats;     // spineAlign's repeat table; empty: none
};

// An inversion's end lies in a repeat copy, or next to one, when the copy
// holds it or comes within this many bases of it: more than the aligners
// leave unaligned at a row's edge beside a copy (progressiveMauve's rows stop
// up to 100 bp short of one another), less than the gap to an unrelated copy.
// With spineOrient --repeats the copy's own rows are gone and the copy lies
// right beside the end.
inline constexpr std::int64_t kRepeatSlack = 500;

// The repeat table as the listing's positions need it (genome 2 laid out as
// spineOrient's map says) and each genome's copies along its records.
struct Repeats {
    repeats::Table table;
    repeats::Mask mask[2];
};

// With a replication table, the tables say which origins were used.
inline bool showsOrigins(const Options& opt) noexcept { return !opt.replication[0].empty() || !opt.replication[1].empty(); }

// Twice the terminus of genome g (twice, so that origin + length/2 stays
// exact): the estimated one, or the point opposite the origin; empty without
// the genome's length.
std::optional<std::int64_t> twiceTerminus(const Options& opt, int g) noexcept;

// Reads the replication tables of opt into its origins and termini (genome 2's
// carried through the map when map is not empty). False with the message on
// err.
bool useReplication(Options& opt, std::span<const orientmap::Entry> map, Output& err);

// Genome 2's records as spineOrient's map places them: the new starts, in
// order, and the position after the last record.
struct RecordStarts {
    std::vector<std::int64_t> starts;
    std::int64_t end = 1;
};

// Reads the command line into opt. Returns the exit status when the run ends
// there: the usage or the version written to out (0), or a fault reported on
// err with the usage (1).
std::optional<int> parseOptions(std::span<const char* const> args, Options& opt, Output& out, Output& err);

// The listing's figures (common/listingfigures.hpp), and what spineStats
// alone works out from them.
struct Summary {
    ListingFigures figures;
    std::uint64_t inversionBp1 = 0;      // genome-1 length of the inversions
    std::optional<OrderDistance> order;  // empty: the genome-2 numbers are not a permutation of 1..rows
};

// One inversion's line, worked out against the genome lengths.
struct InversionLine {
    std::uint64_t rows = 0;
    std::uint64_t length[2] = {0, 0};
    // Offsets of the centre from the origin and from the terminus, as doubled
    // numerator over doubled genome length; empty without the genome length.
    std::optional<std::int64_t> originOffset[2], terminusOffset[2];
    std::int64_t twiceLength[2] = {0, 0};
};

// Accumulates the rows of one listing.
class Tally {
public:
    static constexpr std::uint64_t kMaxRows = ListingTally::kMaxRows;

    explicit Tally(const Options& opt) : opt_(opt) {}

    // Genome 2's records (a draft): from now on every row is placed in one.
    void setRecords(RecordStarts records) { records_ = std::move(records); }
    // Adds the next row. False when the listing has more than kMaxRows rows.
    bool add(const ListingRow& row);
    // Whether a row added lies in no record of the map, and the genome-2
    // position of the first such row.
    bool outsideRecords() const noexcept { return outside_; }
    std::int64_t outsidePosition() const noexcept { return outsidePos_; }
    // Ends the listing: the figures, the inversions' length and the distances
    // between the two orders.
    const Summary& finish();

    const Summary& summary() const noexcept { return sum_; }
    const Options& options() const noexcept { return opt_; }
    // The largest position the listing reaches in genome g (0 or 1).
    std::uint64_t maxPosition(int g) const noexcept { return listing_.maxPosition(g); }
    const BigArray<Inversion>& inversions() const noexcept { return listing_.inversions(); }
    InversionLine describe(const Inversion& inv) const;

private:
    const Options& opt_;
    ListingTally listing_;
    Summary sum_;

    RecordStarts records_;            // empty starts: genome 2 is one circle
    BigArray<std::uint32_t> record_;  // per row with records: its record
    bool outside_ = false;
    std::int64_t outsidePos_ = 0;
};

// The header line and the row (the listing's name first).
void writeSummary(Output& out, std::string_view listing, const Summary& s, const Options& opt);
// The inversion lines, with their header; with a repeat table, the copies at
// their ends.
void writeInversions(Output& out, const Tally& tally, const Repeats* repeats = nullptr);

// Reads opt.repeats, checks it against what is known of the genomes (genome
// 2's records from the map, the lengths from --length1/--length2 or the
// replication tables) and lays genome 2 out as the map says. False with one
// message on err.
bool readRepeats(const Options& opt, std::span<const orientmap::Entry> map, Repeats& r, Output& err);
// What only the listing tells: whether the table's genomes reach as far as
// it does, where no length was given. False with one message on err.
bool checkRepeatsReach(const Options& opt, const Tally& tally, const Repeats& r, Output& err);

// The whole program: args are the command-line arguments after the program name.
int run(std::span<const char* const> args, Output& out, Output& err);

// The same on a listing already in memory (name is used in messages and in the
// table); the inversions, when opt.inversions is set, go to *inversionsOut
// instead of a file.
int runOnBytes(std::string_view data, std::string_view name, const Options& opt, Output& out, Output& err,
               std::string* inversionsOut = nullptr);

}  // namespace spine::stats
