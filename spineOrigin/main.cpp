/*
 * Passes the command line to origin::run through runProgram, whose result becomes the exit status.
 */
#include "origin.hpp"
#include "program.hpp"

int main(int argc, char** argv) {
    return spine::runProgram(spine::origin::kProgram, argc, argv, spine::origin::run);
}
