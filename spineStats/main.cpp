#include "stats.hpp"
#include "program.hpp"

int main(int argc, char** argv) { return spine::runProgram("spineStats", argc, argv, spine::stats::run); }
