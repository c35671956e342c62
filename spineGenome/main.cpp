/*
 * Hands the command line and prepare::run to the shared runProgram.
 */
#include "prepare.hpp"
#include "program.hpp"

int main(int argc, char** argv) {
    return spine::runProgram(spine::prepare::kProgram, argc, argv, spine::prepare::run);
}
