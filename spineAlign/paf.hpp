// Alignments that the user already has, in PAF with the cg:Z CIGAR tag (what
// minimap2 -c writes, and many other aligners).
//
// A line's target is a record of genome 1 and its query a record of genome 2,
// as `minimap2 -c GENOME1 GENOME2` writes them; a line whose names only fit the
// other way round (query in genome 1, target in genome 2) is read that way.
// Every line is checked against the genomes: names, record lengths, and a CIGAR
// that covers exactly the aligned ranges. Lines of unmapped queries (strand
// '*') are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records.hpp"
#include "lines.hpp"
#include "segments.hpp"

namespace spine::align {

// Why a PAF file was refused: a line and what is wrong with it, or the errno of
// a failed read.
struct PafProblem {
    std::uint64_t line = 0;
    std::string what;
    int readErrno = 0;
};

// Appends one alignment per line to out. The alignment's score is its AS:i tag
// or, without one, its number of matching bases (column 10). On a bad line or a
// read error returns false with the problem. The genomes' names must be indexed
// (Genome::indexNames).
bool readPaf(LineReader& in, const Genome& g1, const Genome& g2, std::vector<Alignment>& out, PafProblem& problem);

}  // namespace spine::align
