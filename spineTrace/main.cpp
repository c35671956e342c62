/*
 * Hands the command line to the tracer and returns its exit status.
 */
#include "trace.hpp"
#include "program.hpp"

int main(int argc, char** argv) { return spine::runProgram(spine::trace::kProgram, argc, argv, spine::trace::run); }
