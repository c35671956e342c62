// The one-line diagnostics every program writes to standard error. They name the
// program, the file and the physical line, so a failing step in a workflow of
// thousands of genome pairs can be found without rerunning it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "output.hpp"

namespace spine {

// "PROG: PATH: line N: " - the start of every message about one line of a file.
void putLinePrefix(Output& err, std::string_view prog, std::string_view path, std::uint64_t line);
// "PROG: PATH: line N: WHAT"
void reportLineProblem(Output& err, std::string_view prog, std::string_view path, std::uint64_t line,
                       std::string_view what);
// "PROG: PATH: WHAT" - about the file as a whole.
void reportFileProblem(Output& err, std::string_view prog, std::string_view path, std::string_view what);
// "PROG: WHAT" - about the run as a whole (a bad option value, a file that
// cannot be written).
void reportProblem(Output& err, std::string_view prog, std::string_view what);
// "PROG: PATH changed while it was being read" - a program that reads its input
// more than once found other rows the second time.
void reportChangedInput(Output& err, std::string_view prog, std::string_view path);
// "PROG: cannot open PATH: REASON"
void reportOpenError(Output& err, std::string_view prog, std::string_view path, int errnum);
// "PROG: out of memory"
void reportOutOfMemory(Output& err, std::string_view prog);
// "PROG: error reading PATH: REASON"
void reportReadError(Output& err, std::string_view prog, std::string_view path, int errnum);
// "PROG: cannot write PATH: REASON" - a named output file that cannot be created.
void reportCreateError(Output& err, std::string_view prog, std::string_view path, int errnum);
// "PROG: error writing PATH: REASON" - a named output file that could not be
// written in full.
void reportFileWriteError(Output& err, std::string_view prog, std::string_view path, int errnum);
// "PROG: error reading PATH: REASON" for a reason that is no errno (a broken
// gzip stream, say).
void reportReadFailure(Output& err, std::string_view prog, std::string_view path, std::string_view reason);
// "PROG: error writing output: REASON"
void reportWriteError(Output& err, std::string_view prog, int errnum);
// "PROG: PATH: line N: expected at least K tab-separated fields, found M"
void reportTooFewFields(Output& err, std::string_view prog, std::string_view path, std::uint64_t line,
                        std::size_t expected, std::size_t found);

// A run that ends on a usage text written to err (for programs whose standard
// output is a document that must not start with one); returns 1.
int failWithUsage(Output& err, std::string_view usage);
// A command line that cannot run: "PROG: WHAT", then the usage, on err; returns 1.
int failWithUsage(Output& err, std::string_view prog, std::string_view what, std::string_view usage);
// A run that ends before its work: writes parts to out (usage texts and the
// open-failure messages belong on standard output, where users have always
// found them), makes sure they got there, and returns the exit status 1.
int failWithMessage(Output& out, Output& err, std::string_view prog, std::initializer_list<std::string_view> parts);
// The open-failure message "Error happened in opening[ the file] PATH!\n" and
// what follows it; returns 1.
int failToOpen(Output& out, Output& err, std::string_view prog, std::string_view lead, std::string_view path,
               std::string_view after);
// A read error ends the run: what was written so far is flushed, the error is
// reported; returns 1.
int failReading(Output& out, Output& err, std::string_view prog, std::string_view path, int errnum);

// Flushes out; on failure reports it on err. Returns the exit status to use: 0 if
// everything written so far reached its destination, 1 otherwise.
int finishOutput(Output& out, Output& err, std::string_view prog);

}  // namespace spine
