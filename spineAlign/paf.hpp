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

#include <string>
#include <string_view>
#include <vector>

#include "genome.hpp"
#include "lines.hpp"
#include "segments.hpp"

namespace spine::align {

// Appends one alignment per line to out. The alignment's score is its AS:i tag
// or, without one, its number of matching bases (column 10). On a bad line or a
// read error returns false with a message "PATH: line N: ..." or "error reading
// PATH: ..." in *error. The genomes' names must be indexed (Genome::indexNames).
bool readPaf(LineReader& in, std::string_view path, const Genome& g1, const Genome& g2, std::vector<Alignment>& out,
             std::string* error);

}  // namespace spine::align
