/*
 * Passes the command line, program name and align::run to the shared runProgram, whose result
 * becomes the exit status.
 */
#include "align.hpp"
#include "program.hpp"

int main(int argc, char** argv) { return spine::runProgram(spine::align::kProgram, argc, argv, spine::align::run); }
