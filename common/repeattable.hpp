// The repeat table: the multi-copy segments of two genomes (insertion
// sequences, rRNA operons, any stretch of at least a few hundred bases that a
// genome holds twice or more at high identity), as spineAlign writes it and
// spineOrient, spineStats and spineCohort read it.
//
// A repeat copy cannot fix its own partner: an aligner pairs it with whichever
// copy of the other genome it likes best, and a copy paired with one elsewhere,
// or with the copy at the same site lying the other way round, reads as a
// rearrangement that no lineage went through. The programs use the table to
// keep such rows out of the backbone (see kMinAnchor) and to name the repeat
// at the ends of the rearrangements that are real.
//
// Tab-separated. First one line per record of each genome, in file order,
//
//   #record  GENOME  NAME  LENGTH
//
// (GENOME 1 or 2), which tie the table to its genomes and give each record's
// place in the records laid end to end; then the header line
//
//   genome  record  start  end  strand  family  copies  identity
//
// and one line per copy, genome 1's first, each genome's in file order:
// start and end 1-based and inclusive within the record; strand '+' or '-',
// the copy's orientation against its family's first copy; family a number
// from 1 that the copies of one family carry in both genomes; copies the
// family's copies in this genome (at least 2); identity the highest share of
// identical bases between this copy and another copy of its family, from 0 to 1
// with three decimals. Other lines starting with '#' are comments.
//
// This file owns the format. It uses the standard library and common/ only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backbone.hpp"
#include "orientmap.hpp"
#include "output.hpp"

namespace spine::repeats {

// An aligned row places a repeat copy only where unique sequence that the same
// alignment carries fixes the copy's partner: the row, or the alignment it
// comes from, must hold at least this many bases outside repeat copies in
// each genome. Half the shortest insertion sequence: chance matches and the
// few bases an alignment runs past a copy's end stay below it, the flank of a
// copy at a site both genomes share reaches it.
inline constexpr std::int64_t kMinAnchor = 200;

// The shortest copy the table lists, and the least identity between two copies
// for them to count as one repeat: pieces that two genomes' aligners could
// pair with the wrong partner.
inline constexpr std::int64_t kMinCopy = 300;
inline constexpr int kMinIdentity = 900;  // thousandths

struct RecordInfo {
    int genome = 1;  // 1 or 2
    std::string name;
    std::int64_t length = 0;
};

struct Copy {
    int genome = 1;
    std::string record;
    std::int64_t start = 0, end = 0;  // 1-based, inclusive, within the record
    bool reverse = false;             // strand '-'
    std::uint32_t family = 0;
    std::uint32_t copies = 0;
    int identity = 0;  // thousandths: 997 for 0.997
    std::uint64_t line = 0;  // in the file it was read from (0: made here)
};

struct Table {
    std::vector<RecordInfo> records;  // genome 1's, then genome 2's, file order
    std::vector<Copy> copies;         // genome 1's, then genome 2's, by position

    // The records of one genome, in file order.
    std::vector<RecordInfo> recordsOf(int genome) const;
};

// An identity in thousandths as the table writes it: "0.997", "1.000".
void appendIdentity(std::string& s, int thousandths);

// Writes the table (records, header, copies as given).
void writeTable(const Table& table, Output& out);

// Why a table was refused: a line (line > 0) or the table as a whole, or the
// file could not be opened or read (errnum).
struct Problem {
    std::uint64_t line = 0;
    std::string what;
    int errnum = 0;
};

// Reads and checks a table: the record lines before the header, every copy
// on a record listed for its genome and within it, whole numbers, strand and
// identity well formed. False with the first fault.
bool readTableText(std::string_view text, Table& table, Problem& problem);
bool readTableFile(const char* path, Table& table, Problem& problem);
// "PROG: cannot open PATH: REASON", "PROG: error reading PATH: REASON",
// "PROG: PATH: line N: WHAT" or "PROG: PATH: WHAT".
void reportProblem(Output& err, std::string_view prog, std::string_view path, const Problem& problem);

// Whether the table was made for a genome of these records (names and
// lengths, in order). An empty string when it was; otherwise what differs, to
// follow "PATH: " in a message ("is a repeat table of another genome 2: ...").
std::string checkRecords(const Table& table, int genome, std::span<const RecordInfo> records);

// Whether the table's genome (1 or 2) holds the positions a file uses when
// only its largest position is known (genome 1 of a backbone or a listing),
// or its length (--length1). An empty string when it does; otherwise what
// differs, to follow "PATH: " in a message: "is a repeat table of another
// genome 1: its records hold 4630707 bp, the backbone reaches position 4938920"
// (source "the backbone"), "... its records hold 4630707 bp, --length1 is
// 4938920" (checkLength).
std::string checkReach(const Table& table, int genome, std::int64_t reach, std::string_view source);
std::string checkLength(const Table& table, int genome, std::int64_t length, std::string_view option);

// The table with genome 2 as spineOrient laid it out (common/orientmap.hpp):
// its records in the order of their new starts, and in a turned record every
// copy turned with it (its ends mirrored, its strand flipped), so that Mask
// gives genome 2's copies at the positions of the oriented backbone and its
// listing. The map must be one of the table's genome 2 (checkRecords on the
// map's names and lengths).
Table orientedAs(const Table& table, std::span<const orientmap::Entry> map);

// One genome's copies as positions along its records laid end to end (1-based,
// inclusive; the aligners' and the backbone file's coordinates).
class Mask {
public:
    struct Span {
        std::int64_t from = 0, to = 0;  // inclusive
        std::size_t copy = 0;           // index into the table's copies
    };
    Mask() = default;
    Mask(const Table& table, int genome);

    // Bases of [from, to] (inclusive, either order) that lie in a copy.
    std::int64_t repeatBp(std::int64_t from, std::int64_t to) const;
    // The copy that holds p, or that lies nearest p within slack bases
    // (ties: the one before); nullptr when none.
    const Span* near(std::int64_t p, std::int64_t slack) const;
    bool empty() const { return spans_.empty(); }
    const std::vector<Span>& spans() const { return spans_; }
    std::int64_t length() const { return length_; }  // the genome's, from its records

private:
    std::vector<Span> spans_;               // by start
    std::vector<std::int64_t> mergedFrom_;  // copies merged where they overlap
    std::vector<std::int64_t> mergedTo_;
    std::vector<std::int64_t> before_;      // repeat bp of the merged spans before each
    std::int64_t length_ = 0;
    std::int64_t longest_ = 0;              // the longest copy
};

// The bases of a row that lie outside repeat copies: the fewer of its two
// genomes' (a row's genome-1 and genome-2 ends, inclusive, either order).
std::int64_t uniqueBp(const Mask& m1, const Mask& m2, std::int64_t l1, std::int64_t r1, std::int64_t l2,
                      std::int64_t r2);

// Rows of an aligner's backbone that rest on repeat copies alone, and so may
// pair a copy with the wrong partner. The aligned rows form collinear runs:
// two rows are in one run when they are next to each other among the aligned
// rows both in genome 1 and in genome 2, lie on one strand (genome 2 read
// backwards along a reverse run), and neither genome has more than kRunGap bp
// between them. A run that lies on a copy in either genome and whose rows hold
// fewer than kMinAnchor bp outside copies in either genome has no unique
// sequence to fix its partner: all its rows are marked. A repeat-only row in a
// run with anchored rows is not: the flanks the aligner placed with it say
// where its partner lies. A short run that touches no copy is no matter of
// repeats and is left alone, and rows missing from a genome (0 0) are never
// marked. One flag per row, in the order given.
//
// kRunGap is about the length of an rRNA operon, the longest repeat such
// tables hold: flanks farther away than that fix nothing. Rows next to each
// other in both genomes on one strand are in order whatever lies between
// them; the gap only bounds how far the anchor may lie.
inline constexpr std::int64_t kRunGap = 5000;
std::vector<char> rowsOnRepeatsAlone(std::span<const backbone::Row> rows, const Mask& m1, const Mask& m2);

}  // namespace spine::repeats
