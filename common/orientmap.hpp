// spineOrient's map: where every record of genome 2 went when genome 2 was
// turned and its contigs ordered against genome 1. One line per record, in the
// order of the genome's file, eight tab-separated fields:
//
//   name  length  original start  new start  strand  forward bp  reverse bp  unit
//
// The original start is where the aligner's concatenation of the records put
// the record (1 + the lengths of the records before it); the new start is its
// first position in the oriented genome; strand '-' means the record was
// reverse-complemented; forward and reverse bp are the aligned bp of the record
// that agreed with genome 1 as it was and reversed; unit numbers the groups of
// records that moved together, in their new order. With the map, every
// oriented coordinate goes back to its record and position in the FASTA file.
//
// This file owns the format: spineOrient writes it here, spineExport and the
// orientation summaries read it here. It uses the standard library and
// common/ only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lines.hpp"
#include "output.hpp"

namespace spine::orientmap {

struct Entry {
    std::string name;
    std::int64_t length = 0;
    std::int64_t originalStart = 0;
    std::int64_t newStart = 0;
    bool turned = false;
    std::int64_t forwardBp = 0, reverseBp = 0;
    std::int64_t unit = 0;
};

// No genome comes near: it keeps every sum of positions exact.
inline constexpr std::int64_t kMaxTotal = std::int64_t{1} << 60;

// Writes one line per entry, in the order given.
void writeMap(std::span<const Entry> entries, Output& out);

// Why a map was refused: a line (line > 0) or the map as a whole, or the file
// could not be opened (openErrno) or read (readErrno).
struct Problem {
    std::uint64_t line = 0;
    std::string what;
    int openErrno = 0, readErrno = 0;
};

// Reads every line of a map and checks that it is one: eight fields, whole
// numbers, lengths of at least 1 bp, strand '+' or '-', every name once, the
// original starts laid end to end in file order from 1, and the new starts
// tiling the same positions. False with the first fault in problem.
bool readMap(LineReader& in, std::vector<Entry>& entries, Problem& problem);
// The same on the file at path.
bool readMapFile(const char* path, std::vector<Entry>& entries, Problem& problem);
// "PROG: PATH: line N: WHAT" (or the open or read failure) on err.
void reportMapProblem(Output& err, std::string_view prog, std::string_view path, const Problem& problem);

// Where position p of genome 2 as its file had it (the aligner's concatenation
// of the records, from 1) lies in the oriented genome; 0 when p lies in no
// record. A turned record reads backwards, so its first base becomes its last.
// entries are a map as readMap checked it.
std::int64_t orientedPosition(std::span<const Entry> entries, std::int64_t p) noexcept;

// What the orientation did to genome 2: its records, how many were turned, and
// how many moved (a record moved when its unit starts elsewhere than before;
// turning alone moves nothing).
struct Summary {
    std::int64_t records = 0, turned = 0, moved = 0;
};
Summary summarize(std::span<const Entry> entries);

// The table of the summary: "genome2_records\trecords_turned\trecords_moved"
// and the values, two lines.
void writeSummary(const Summary& s, Output& out);

// One line for a reader of the plot, or "" when genome 2 was used as it was:
// "genome 2 reverse-complemented", "genome 2: 5 contigs ordered and turned
// against genome 1 (3 moved, 2 turned)" and the like.
std::string describe(const Summary& s);

}  // namespace spine::orientmap
