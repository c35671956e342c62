/*
 * Passes the command line and clean::run to runProgram, whose result becomes the exit status.
 */
#include "clean.hpp"
#include "program.hpp"

int main(int argc, char** argv) { return spine::runProgram(spine::clean::kProgram, argc, argv, spine::clean::run); }
