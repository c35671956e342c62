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

namespace spine::stats {

inline constexpr std::string_view kProgram = "spineStats";

inline constexpr std::string_view kUsage =
    "usage: spineStats LISTING [--length1 N --length2 N] [--origin1 P --origin2 P] [--inversions FILE]\n"
    "Counts what the backbone listing written by spineTrace tells (backbone and reverse length in\n"
    "each genome, inversions, breakpoints, double-cut-and-join distance) and writes a header line\n"
    "and one tab-separated row. --length1/--length2 give the genome lengths (for the shares of each\n"
    "genome and the inversions' positions), --origin1/--origin2 the origins of replication\n"
    "(default 1), --inversions a file for one line per inversion.\n";

struct Options {
    std::string listing;
    std::optional<std::int64_t> length[2];
    std::int64_t origin[2] = {1, 1};
    bool originGiven[2] = {false, false};
    std::string inversions;  // empty: none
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

    // Adds the next row. False when the listing has more than kMaxRows rows.
    bool add(const ListingRow& row) { return listing_.add(row); }
    // Ends the listing: the figures, the inversions' length and the distances
    // between the two orders.
    const Summary& finish();

    const Summary& summary() const noexcept { return sum_; }
    const BigArray<Inversion>& inversions() const noexcept { return listing_.inversions(); }
    InversionLine describe(const Inversion& inv) const;

private:
    const Options& opt_;
    ListingTally listing_;
    Summary sum_;
};

// The header line and the row (the listing's name first).
void writeSummary(Output& out, std::string_view listing, const Summary& s, const Options& opt);
// The inversion lines, with their header.
void writeInversions(Output& out, const Tally& tally);

// The whole program: args are the command-line arguments after the program name.
int run(std::span<const char* const> args, Output& out, Output& err);

// The same on a listing already in memory (name is used in messages and in the
// table); the inversions, when opt.inversions is set, go to *inversionsOut
// instead of a file.
int runOnBytes(std::string_view data, std::string_view name, const Options& opt, Output& out, Output& err,
               std::string* inversionsOut = nullptr);

}  // namespace spine::stats
