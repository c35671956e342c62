/*
 * Wraps a program's body so that a closed pipe or exhausted memory ends in a message and an exit
 * status, with runProgram setting up the streams and runGuarded catching the exceptions.
 */
#include "program.hpp"

#include <csignal>
#include <new>
#include <stdexcept>
#include <unistd.h>

#include "report.hpp"

namespace spine {

namespace {
int outOfMemory(std::string_view prog, Output& out, Output& err) {
    out.flush();
    reportOutOfMemory(err, prog);
    return 1;
}
}  // namespace

void ignoreSigpipe() noexcept { std::signal(SIGPIPE, SIG_IGN); }

int runGuarded(std::string_view prog, ProgramBody body, std::span<const char* const> args, Output& out,
               Output& err) {
    try {
        return body(args, out, err);
    } catch (const std::bad_alloc&) {
        return outOfMemory(prog, out, err);
    } catch (const std::length_error&) {
        return outOfMemory(prog, out, err);
    }
}

int runProgram(std::string_view prog, int argc, char** argv, ProgramBody body) {
    ignoreSigpipe();
    Output err(STDERR_FILENO, 0);  // unbuffered: takes no memory
    const std::span<const char* const> args(argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
    try {
        // Built inside this outer try because allocating its buffer can itself throw. Its
        // destructor flushes but the result is lost, so body must flush and check for failure
        // itself.
        Output out(STDOUT_FILENO);
        return runGuarded(prog, body, args, out, err);
    } catch (const std::bad_alloc&) {  // not even the output buffer
        reportOutOfMemory(err, prog);
        return 1;
    }
}

}  // namespace spine
