// pairCoords: turns the backbone of a two-genome Mauve alignment into a HomBlk
// file, the homologous blocks numbered along both genomes.
//
// Each input row is one homologous block: an interval of genome 1 and the
// interval of genome 2 it aligns to, forward or reverse-complemented. The blocks
// are ordered along genome 1 and numbered 1, 2, 3 ... (the genome-1 ordinal).
// Along genome 2 they are numbered in ascending position too, but the count
// starts at the block paired with genome-1 block 1 and wraps round from the end
// of genome 2 to its beginning: both genomes are circles (bacterial chromosomes,
// plasmids, organelles), so both numberings start at the same block.
//
// A block is found through its start: through its genome-1 start for its
// genome-1 values and its genome-2 start, and through that genome-2 start for
// its genome-2 end, orientation and ordinal. Blocks that share a start share
// what is found through it, and the block read last supplies it; yet every
// block keeps its own place in both orders. HomBlk files already made depend on
// exactly this outcome. It is computed with two in-place sorts of one compact
// array, as tens of millions of rows must fit in memory and go fast.
#pragma once

#include <span>
#include <string_view>

#include "lines.hpp"
#include "output.hpp"

namespace spine::pair {

inline constexpr std::string_view kProgram = "pairCoords";

// The usage text; "gapScan" is the name the tool once had and users know it by.
inline constexpr std::string_view kUsage =
    "pairCoords: extracting the coordinates of orthologs from Mauve backbone files.\n\n"
    "USAGE:\ngapScan  MAUVE_BACKBONE  >ORTHO_COORDINATES\n\n";

// The whole program: args are the command-line arguments after the program name.
// Returns the exit status.
int run(std::span<const char* const> args, Output& out, Output& err);

// Reads the whole backbone from in, then writes the HomBlk rows to out. path
// names the input in messages. A line with fewer than four fields or a read
// error ends the run with status 1 before any row is written.
int convert(LineReader& in, std::string_view path, Output& out, Output& err);

}  // namespace spine::pair
