/*
 * Each message is put together piece by piece in an Output and flushed at its end, so it does not
 * wait in the buffer when a run stops right after. Messages that end in an error number finish in
 * putReason, which supplies the text, the newline and the flush; the others do this themselves.
 * The functions returning int tie a message to an exit status: finishOutput gives 0 when its flush
 * succeeds, and the fail functions give 1 whatever happens to their own writes.
 */
#include "report.hpp"

#include <cstring>

namespace spine {

namespace {
// Completes a message its caller has begun, so it must come last. The error number is passed in
// because the puts made before this call could change errno itself.
void putReason(Output& err, int errnum) {
    const char* reason = std::strerror(errnum);
    err.put(std::string_view(reason));
    err.put('\n');
    err.flush();
}
}  // namespace

void putLinePrefix(Output& err, std::string_view prog, std::string_view path, std::uint64_t line) {
    err.put(prog);
    err.put(": ");
    err.put(path);
    err.put(": line ");
    err.putInt(static_cast<std::int64_t>(line));
    err.put(": ");
}

void reportLineProblem(Output& err, std::string_view prog, std::string_view path, std::uint64_t line,
                       std::string_view what) {
    putLinePrefix(err, prog, path, line);
    err.put(what);
    err.put('\n');
    err.flush();
}

void reportFileProblem(Output& err, std::string_view prog, std::string_view path, std::string_view what) {
    err.put(prog);
    err.put(": ");
    err.put(path);
    err.put(": ");
    err.put(what);
    err.put('\n');
    err.flush();
}

void reportProblem(Output& err, std::string_view prog, std::string_view what) {
    err.put(prog);
    err.put(": ");
    err.put(what);
    err.put('\n');
    err.flush();
}

void reportChangedInput(Output& err, std::string_view prog, std::string_view path) {
    err.put(prog);
    err.put(": ");
    err.put(path);
    err.put(" changed while it was being read\n");
    err.flush();
}

void reportOpenError(Output& err, std::string_view prog, std::string_view path, int errnum) {
    err.put(prog);
    err.put(": cannot open ");
    err.put(path);
    err.put(": ");
    putReason(err, errnum);
}

void reportOutOfMemory(Output& err, std::string_view prog) {
    err.put(prog);
    err.put(": out of memory\n");
    err.flush();
}

void reportReadError(Output& err, std::string_view prog, std::string_view path, int errnum) {
    err.put(prog);
    err.put(": error reading ");
    err.put(path);
    err.put(": ");
    putReason(err, errnum);
}

void reportCreateError(Output& err, std::string_view prog, std::string_view path, int errnum) {
    err.put(prog);
    err.put(": cannot write ");
    err.put(path);
    err.put(": ");
    putReason(err, errnum);
}

void reportFileWriteError(Output& err, std::string_view prog, std::string_view path, int errnum) {
    err.put(prog);
    err.put(": error writing ");
    err.put(path);
    err.put(": ");
    putReason(err, errnum);
}

void reportReadFailure(Output& err, std::string_view prog, std::string_view path, std::string_view reason) {
    err.put(prog);
    err.put(": error reading ");
    err.put(path);
    err.put(": ");
    err.put(reason);
    err.put('\n');
    err.flush();
}

void reportWriteError(Output& err, std::string_view prog, int errnum) {
    err.put(prog);
    err.put(": error writing output: ");
    putReason(err, errnum);
}

void reportTooFewFields(Output& err, std::string_view prog, std::string_view path, std::uint64_t line,
                        std::size_t expected, std::size_t found) {
    putLinePrefix(err, prog, path, line);
    err.put("expected at least ");
    err.putInt(static_cast<std::int64_t>(expected));
    err.put(" tab-separated fields, found ");
    err.putInt(static_cast<std::int64_t>(found));
    err.put('\n');
    err.flush();
}

int finishOutput(Output& out, Output& err, std::string_view prog) {
    if (out.flush()) return 0;
    // The number comes from out, which kept it from the failed write, so writing to err cannot
    // disturb it.
    reportWriteError(err, prog, out.error());
    return 1;
}

int failWithUsage(Output& err, std::string_view usage) {
    err.put(usage);
    err.flush();
    return 1;
}

int failWithUsage(Output& err, std::string_view prog, std::string_view what, std::string_view usage) {
    // This call flushes the message before the usage is put, so the cause stands above the usage
    // text.
    reportProblem(err, prog, what);
    return failWithUsage(err, usage);
}

int failWithMessage(Output& out, Output& err, std::string_view prog, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out.put(part);
    // The result is dropped because the status is 1 either way; the call is made for its flush and
    // for the report if that fails.
    finishOutput(out, err, prog);
    return 1;
}

int failToOpen(Output& out, Output& err, std::string_view prog, std::string_view lead, std::string_view path,
               std::string_view after) {
    // The braced list lives until the call returns, long enough for its views to be written.
    return failWithMessage(out, err, prog, {lead, path, "!\n", after});
}

int failReading(Output& out, Output& err, std::string_view prog, std::string_view path, int errnum) {
    // Flushing first puts the finished rows ahead of the message when both streams share a
    // destination.
    out.flush();
    reportReadError(err, prog, path, errnum);
    return 1;
}

}  // namespace spine
