/*
 * Passes the command line and label::run to runProgram, whose result becomes the exit status.
 */
#include "label.hpp"
#include "program.hpp"

int main(int argc, char** argv) { return spine::runProgram(spine::label::kProgram, argc, argv, spine::label::run); }
