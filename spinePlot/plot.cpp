#include "plot.hpp"

#include <cerrno>
#include <cstring>

#include "figure.hpp"
#include "lines.hpp"
#include "listing.hpp"
#include "model.hpp"
#include "report.hpp"

namespace spine::plot {

namespace {

void lineStart(Output& err, std::string_view name, std::uint64_t line) {
    err.put(kProgram);
    err.put(": ");
    err.put(name);
    err.put(": line ");
    err.putInt(static_cast<std::int64_t>(line));
    err.put(": ");
}

void reportBadLine(Output& err, std::string_view name, std::uint64_t line, const LineCheck& c) {
    lineStart(err, name, line);
    err.put("not a listing line (");
    if (c.fault == LineCheck::Fault::TooFewFields) {
        err.put("expected at least ");
        err.putInt(static_cast<std::int64_t>(kListingFields));
        err.put(" tab-separated fields, found ");
        err.putInt(static_cast<std::int64_t>(c.fields));
    } else {
        err.put("field ");
        err.putInt(static_cast<std::int64_t>(c.badField));
        err.put(", ");
        err.put(fieldRole(c.badField, c.fields));
        err.put(", is not a whole number");
    }
    err.put(")\n");
    err.flush();
}

// Reads every row, then writes the picture. Nothing is written before the
// whole input has been read and checked.
int plot(LineReader& in, std::string_view name, Output& out, Output& err) {
    Model model;
    Row row;
    std::string scratch;
    std::string_view line;
    LineReader::Status st;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        const LineCheck c = parseListingLine(line, row, scratch);
        if (c.fault != LineCheck::Fault::None) {
            reportBadLine(err, name, in.lineNumber(), c);
            return 1;
        }
        if (!model.add(row)) {
            lineStart(err, name, in.lineNumber());
            err.put("more than 4294967294 backbone block names\n");
            err.flush();
            return 1;
        }
    }
    if (st == LineReader::Status::Error) {
        reportReadError(err, kProgram, name, in.error());
        return 1;
    }
    model.finish();
    writeFigure(out, model, name);
    return finishOutput(out, err, kProgram);
}

}  // namespace

int run(std::span<const char* const> args, Output& out, Output& err) {
    if (args.empty()) {
        err.put(kUsage);
        err.flush();
        return 1;
    }
    const char* path = args[0];
    const int fd = openInput(path);
    if (fd < 0) {
        const int e = errno;
        err.put(kProgram);
        err.put(": cannot open ");
        err.put(std::string_view(path));
        err.put(": ");
        err.put(std::string_view(std::strerror(e)));
        err.put('\n');
        err.flush();
        return 1;
    }
    LineReader in(fd);
    return plot(in, path, out, err);
}

int runOnBytes(std::string_view data, std::string_view name, Output& out, Output& err) {
    LineReader in(data);
    return plot(in, name, out, err);
}

}  // namespace spine::plot
