// The frame around every program's work: what each main does besides it.
#pragma once

#include <span>
#include <string_view>

#include "output.hpp"

namespace spine {

// Ignores SIGPIPE. A reader that goes away (`spineTrace x | head`) then makes
// later writes fail with EPIPE instead of killing the process silently, so the
// failure is reported and the exit status says the output is incomplete.
// runProgram calls it first.
void ignoreSigpipe() noexcept;

// A program's work: the command-line arguments after its name, standard output
// and standard error. Returns the exit status.
using ProgramBody = int (*)(std::span<const char* const> args, Output& out, Output& err);

// Runs body. Running out of memory (std::bad_alloc, or std::length_error from a
// container asked to outgrow its limits) ends the run as any other failure
// does: what out holds is flushed, "PROG: out of memory" goes to err and the
// exit status is 1, instead of an abort that leaves a core and status 134.
int runGuarded(std::string_view prog, ProgramBody body, std::span<const char* const> args, Output& out,
               Output& err);

// The whole of a main: a reader that goes away is reported (ignoreSigpipe),
// standard output is buffered, standard error is not, and body runs under
// runGuarded.
int runProgram(std::string_view prog, int argc, char** argv, ProgramBody body);

}  // namespace spine
