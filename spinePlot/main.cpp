/*
 * Passes the command line, kProgram and run to runProgram, returning its result.
 */
#include "plot.hpp"
#include "program.hpp"

int main(int argc, char** argv) { return spine::runProgram(spine::plot::kProgram, argc, argv, spine::plot::run); }
