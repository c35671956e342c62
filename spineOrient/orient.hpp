// spineOrient: genome 2 turned and ordered against genome 1.
//
// Public assemblies start on either strand, and a draft's contigs lie in
// arbitrary order and orientation. The backbone of such a pair is then mostly
// reverse or scattered, although the genomes are collinear. This program
// rewrites an aligner's two-genome backbone file as it would read had genome 2
// been given to the aligner reverse-complemented and its contigs ordered along
// genome 1.
//
// Records are grouped into units: records that one aligned segment spans were
// found adjacent by the aligner, so they move and turn together (a segment
// that runs only a few bases past a record's end is first clipped there). A unit is
// turned when more of its aligned bp lie reversed than forward against genome
// 1, and units are ordered by the genome-1 position at which half of their
// aligned bp is reached (a weighted median, so a stray repeat hit does not pull
// a contig away from where most of it aligns). Every position keeps its record:
// the map (--map) takes each new coordinate back to the record and position it
// came from.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backbone.hpp"
#include "genome.hpp"
#include "lines.hpp"
#include "orientmap.hpp"
#include "output.hpp"
#include "repeattable.hpp"

namespace spine::orient {

inline constexpr std::string_view kProgram = "spineOrient";
inline constexpr std::string_view kUsage =
    "usage: spineOrient [--map MAP_TSV] [--flip-only] [--repeats TABLE] PROG_BACKBONE GENOME2\n"
    "                   > ORIENTED_PROG_BACKBONE\n"
    "       spineOrient --summary MAP_TSV\n"
    "       spineOrient --note MAP_TSV\n"
    "Rewrites a two-genome progressive backbone file with genome 2 reverse-complemented\n"
    "and its records (contigs) ordered against genome 1. GENOME2 is the genome given to the\n"
    "aligner as genome 2 (FASTA, FASTQ or GenBank, plain or gzip) or its index (.fai).\n"
    "  --map MAP_TSV      write where each record went: name, length, original start, new start,\n"
    "                     strand, forward bp, reverse bp, unit\n"
    "  --flip-only        turn records that align mostly reversed, but move none (records that\n"
    "                     align together turn together, which reverses their order)\n"
    "  --repeats TABLE    spineAlign's repeat table of the two genomes: first leave out the aligned\n"
    "                     rows whose collinear run holds fewer than 200 bp outside repeat copies\n"
    "                     in either genome (copies paired with the wrong partner)\n"
    "  --summary MAP_TSV  how many records genome 2 has and how many were turned and moved\n"
    "                     (a header line and one row)\n"
    "  --note MAP_TSV     the same as one line for a plot (nothing when genome 2 is as it was)\n"
    "  -h, --help         this text; --version: the version\n";

// A genome-2 record: its name and length in bp, in file order.
using Record = GenomeRecord;
// One row of a two-genome backbone file: genome-1 ends, then genome-2 ends.
// 0 0 means the segment is missing from that genome; negative ends, reversed.
using Row = backbone::Row;

// The backbone as read: its rows, and the genome-1 text of each row (copied
// unchanged to the output) or, for a header, the whole line.
struct Backbone {
    struct Item {
        Row row;
        std::uint64_t textAt = 0;  // in text
        std::uint64_t textLen = 0;
        bool header = false;
    };
    std::vector<Item> items;
    std::string text;
};

// Where every record goes.
struct Layout {
    struct Unit {
        std::size_t firstRecord = 0, lastRecord = 0;  // inclusive, original order
        std::int64_t start = 0;                       // original start (1-based)
        std::int64_t length = 0;
        std::int64_t newStart = 0;
        std::int64_t forwardBp = 0, reverseBp = 0;
        bool turned = false;
        std::size_t number = 0;  // 1-based, in the new order
    };
    std::vector<Unit> units;                 // original order
    std::vector<std::size_t> unitOf;         // per record
    std::vector<std::int64_t> recordStart;   // per record, original (1-based)
    std::vector<std::int64_t> recordForward, recordReverse;
    std::int64_t total = 0;

    // The new position of original position x (1..total).
    std::int64_t map(std::int64_t x) const;
    // The unit holding original position x.
    std::size_t unitAt(std::int64_t x) const;
    // New start of record r (the first position it occupies).
    std::int64_t recordNewStart(std::size_t r) const;
};

struct Options {
    bool flipOnly = false;
};

// Reads and checks every row against the genome; on a fault writes one message
// naming the file and line and returns false.
bool readBackbone(LineReader& in, std::string_view name, std::string_view genomeName,
                  std::span<const Record> records, Backbone& bb, Output& err);

// A row's genome-2 segment that runs fewer than this many bases past a
// record's end, into a neighbour where the rest of the row does not lie, is
// clipped at the end (see clipAtRecordEnds).
inline constexpr std::int64_t kOverhang = 100;

// Aligners that read a draft's records concatenated (progressiveMauve) let
// rows run a few bases past a record's end, mostly one: the alignment's edge,
// not evidence that the two records lie side by side. Such a row would join
// the records into one unit and move the one with the other. Each aligned row
// whose genome-2 segment crosses a record end loses its first or last part
// when that part is shorter than kOverhang bp and shorter than the rest of the
// row; its genome-1 ends stay. A row that still spans records joins them.
void clipAtRecordEnds(Backbone& bb, std::span<const Record> records);

// With a repeat table (common/repeattable.hpp): checks that it is one of
// these genomes (genome 2's records; genome 1 only as far as the backbone
// reaches), then leaves out of bb the aligned rows that rest on repeat copies
// alone (repeats::rowsOnRepeatsAlone), so that they neither vote nor join
// records nor reach the output. An aligner pairs a copy of an insertion
// sequence or an rRNA operon with whichever copy of the other genome it likes
// best; at 97-98% identity progressiveMauve often picks the wrong one, and
// each such row reads as a rearrangement no lineage went through. False with
// one message on err when the table belongs to other genomes.
bool leaveOutRepeatRows(Backbone& bb, std::span<const Record> records, const repeats::Table& table,
                        std::string_view tableName, Output& err);

// Units, turns and order.
Layout planLayout(const Backbone& bb, std::span<const Record> records, const Options& opt);

// The oriented backbone.
void writeBackbone(const Backbone& bb, const Layout& layout, Output& out);

// The map: one entry per record, in the original order.
std::vector<orientmap::Entry> mapEntries(std::span<const Record> records, const Layout& layout);

// The whole program: args are the command-line arguments after the program name.
int run(std::span<const char* const> args, Output& out, Output& err);

// Backbone and genome index given as bytes (fuzzing and tests); map, when not
// null, receives the map; a repeat table's text, when not empty, is read as
// --repeats reads its file (named "repeats.tsv" in messages).
int runOnBytes(std::string_view backbone, std::string_view index, const Options& opt, Output& out,
               Output* map, Output& err, std::string_view repeatTable = {});

}  // namespace spine::orient
