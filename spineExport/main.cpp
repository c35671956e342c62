/*
 * Hands the command line and exporter::run to the shared runProgram.
 */
#include "export.hpp"
#include "program.hpp"

int main(int argc, char** argv) { return spine::runProgram(spine::exporter::kProgram, argc, argv, spine::exporter::run); }
