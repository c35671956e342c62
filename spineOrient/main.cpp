/*
 * Hands the spineOrient run function and the command line to runProgram.
 */
#include "orient.hpp"
#include "program.hpp"

int main(int argc, char** argv) { return spine::runProgram(spine::orient::kProgram, argc, argv, spine::orient::run); }
