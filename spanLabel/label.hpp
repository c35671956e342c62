// spanLabel: turns each row of a tab-separated table into a labelled range.
//
// For every non-empty line it writes the first label, the row's first two fields
// joined by a hyphen (typically a start and an end coordinate, "100-250"), and the
// second label. Fields and labels are text only: nothing is parsed as a number,
// and every byte is copied as it is. The program streams, so it runs in constant
// memory on tables of any size.
#pragma once

#include <span>
#include <string_view>

#include "lines.hpp"
#include "output.hpp"

namespace spine::label {

inline constexpr std::string_view kProgram = "spanLabel";

// Printed on standard output when fewer than three arguments are given.
inline constexpr std::string_view kArgsMessage = "Error happened in input file!\n";

// The whole program: args are the command-line arguments after the program name
// (input file, label before the range, label after it). Returns the exit status.
int run(std::span<const char* const> args, Output& out, Output& err);

// Writes one labelled range per line of in. path names the input in messages.
// Stops with status 1 at the first line without a tab (it has no second field),
// at a read error, or as soon as out has failed; the lines before stay written.
int labelLines(LineReader& in, std::string_view path, std::string_view before, std::string_view after, Output& out,
               Output& err);

}  // namespace spine::label
