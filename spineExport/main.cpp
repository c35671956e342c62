#include "export.hpp"
#include "program.hpp"

int main(int argc, char** argv) { return spine::runProgram("spineExport", argc, argv, spine::exporter::run); }
