/*
 * Hands pair::run and the command line to runProgram, whose result becomes the exit status.
 */
#include "pair.hpp"
#include "program.hpp"

int main(int argc, char** argv) { return spine::runProgram(spine::pair::kProgram, argc, argv, spine::pair::run); }
