// spineTrace: the orthologous backbone of two genomes from a HomBlk file.
//
// A HomBlk file lists the segments two genomes share, one row per segment in
// genome-1 order: the genome-1 start and end, the segment's name along genome 1,
// its genome-2 start and end (negative when the segment is reverse-complemented
// in genome 2) and its name along genome 2, which carries its genome-2 ordinal.
// Where gene order is conserved, consecutive forward segments are neighbours in
// both genomes and form collinear blocks (common/homblock.hpp); inversions and
// translocations break them. The backbone is a chain of collinear blocks that
// keeps one order along both genomes: the conserved skeleton of the two
// chromosomes, against which everything else is rearranged.
//
// Both chromosomes are taken as circles, as bacterial and organelle genomes
// are, so a genome's numbering may start anywhere: every row is renumbered
// along both genomes from the first row of the longest block. Three passes over
// the file, matched up by row ordinal and by the text of column 0: (1) group
// the forward rows into collinear blocks and rank the blocks by total genome-1
// length; (2) number every row circularly along both genomes and pick the
// backbone greedily, longest block first (selectBackbone); (3) print every row
// with its two circular numbers and its label: its block's name on the
// backbone, RC for a reverse row, HOM for any other.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "output.hpp"

namespace spine::trace {

inline constexpr std::string_view kProgram = "spineTrace";

inline constexpr std::string_view kUsage =
    "\nspineTrace: to identify the orthologous backbone of two genomes from HomBlk file. \n\n"
    "USAGE: ./spineTrace  MAUVE_BACKGROUND_HOMBLK\n\n";

// The whole program: args are the command-line arguments after the program name.
// Returns the exit status.
int run(std::span<const char* const> args, Output& out, Output& err);

// The same on a HomBlk file already in memory (what a pipe is turned into);
// path is used in messages only.
int runOnBytes(std::string_view data, std::string_view path, Output& out, Output& err);

// For tests of a file that changes between the passes: perPass[i] is what pass
// i + 1 reads.
int runOnPasses(std::span<const std::string_view> perPass, std::string_view path, Output& out, Output& err);

// Backbone selection. end1[r] and end2[r] are the circular genome-1 and genome-2
// numbers of the last row of the collinear block of length rank r + 1. Returns
// 1 (backbone) or 0 for each rank. Ranks 1 and 2 are always taken; each later
// block is taken when its genome-2 end lies after that of its nearest backbone
// neighbour before it along genome 1 and before that of its nearest backbone
// neighbour after it (if any). All differences wrap as int64. O(n log n).
std::vector<std::uint8_t> selectBackbone(std::span<const std::int64_t> end1, std::span<const std::int64_t> end2);

}  // namespace spine::trace
