// spineClean: prepares the backbone file that progressive Mauve writes for two
// genomes for pairCoords.
//
// Each row of that file is one aligned segment: left and right end in genome 1,
// then in genome 2 (L1, R1, L2, R2). Ends of 0 and 0 mean the segment is missing
// from that genome; negative ends mean it lies reversed there. The cleaner drops
// the header and every segment missing from either genome, turns segments that
// are reversed in genome 1 around so that genome 1 reads forward (flipping genome
// 2's signs with it, which keeps the relative orientation), and copies the rest.
// Every line is decided by its own text alone, so the program streams.
#pragma once

#include <span>
#include <string_view>

#include "lines.hpp"
#include "output.hpp"

namespace spine::clean {

inline constexpr std::string_view kProgram = "spineClean";

inline constexpr std::string_view kUsage =
    "spineClean: to modify the backbone file of progressive Mauve before further analysis.\n\n"
    "./spineClean  PROG_MAUVE_BACKBONE_FILE  >MAUVE_BACKBONE_FILE\n\n";

// The whole program: args are the command-line arguments after the program name.
// Returns the exit status.
int run(std::span<const char* const> args, Output& out, Output& err);

// Cleans every line of in onto out. path names the input in messages. Stops with
// status 1 at a line to be rewritten that has fewer than four fields, at a read
// error, or as soon as out has failed; the lines before stay written.
int cleanLines(LineReader& in, std::string_view path, Output& out, Output& err);

}  // namespace spine::clean
