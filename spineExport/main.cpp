#include <unistd.h>

#include "export.hpp"
#include "report.hpp"

int main(int argc, char** argv) {
    spine::reportBrokenPipes();
    spine::Output out(STDOUT_FILENO);
    spine::Output err(STDERR_FILENO, 0);
    return spine::exporter::run(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)), out, err);
}
