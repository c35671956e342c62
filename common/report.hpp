// The one-line diagnostics every program writes to standard error. They name the
// program, the file and the physical line, so a failing step in a workflow of
// thousands of genome pairs can be found without rerunning it.
#pragma once

#include <cstdint>
#include <string_view>

#include "output.hpp"

namespace spine {

// "PROG: error reading PATH: REASON"
void reportReadError(Output& err, std::string_view prog, std::string_view path, int errnum);
// "PROG: error writing output: REASON"
void reportWriteError(Output& err, std::string_view prog, int errnum);
// "PROG: PATH: line N: expected at least K tab-separated fields, found M"
void reportTooFewFields(Output& err, std::string_view prog, std::string_view path, std::uint64_t line,
                        std::size_t expected, std::size_t found);

// Flushes out; on failure reports it on err. Returns the exit status to use: 0 if
// everything written so far reached its destination, 1 otherwise.
int finishOutput(Output& out, Output& err, std::string_view prog);

}  // namespace spine
