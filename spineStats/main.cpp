/*
 * Runs spine::stats::run through runProgram and exits with the status that returns.
 */
#include "stats.hpp"
#include "program.hpp"

int main(int argc, char** argv) { return spine::runProgram(spine::stats::kProgram, argc, argv, spine::stats::run); }
