// spineTrace: the orthologous backbone of two genomes from a HomBlk file.
//
// Three passes over the file, which the passes match up by line ordinal and by
// the text of column 0: (1) group consecutive forward rows whose genome-2
// ordinals rise by one into collinear blocks; rank the blocks by total genome-1
// length; (2) renumber every row circularly along both genomes from the first row
// of the longest block; pick the backbone greedily, longest block first; (3) print
// every row with its two circular numbers and its label.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "output.hpp"

namespace spine::trace {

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
