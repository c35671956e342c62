/*
 * Passes the command line and cohort::run to runProgram under kProgram's name.
 */
#include "cohort.hpp"
#include "program.hpp"

int main(int argc, char** argv) { return spine::runProgram(spine::cohort::kProgram, argc, argv, spine::cohort::run); }
