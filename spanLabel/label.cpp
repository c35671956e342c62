#include "label.hpp"

#include <string>

#include "report.hpp"
#include "text.hpp"

namespace spine::label {

int labelLines(LineReader& in, std::string_view path, std::string_view before, std::string_view after, Output& out,
               Output& err) {
    // What comes before and after the range is the same on every line.
    const std::string head = std::string(before) + '\t';
    const std::string tail = '\t' + std::string(after) + '\n';
    std::string_view line;
    std::string_view fields[2];
    LineReader::Status st;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        if (splitTabs(line, fields, 2) < 2) {
            // A line without a tab has no end field: writing "start-" would pass
            // for a range, so stop and name the line instead.
            finishOutput(out, err, kProgram);
            reportTooFewFields(err, kProgram, path, in.lineNumber(), 2, 1);
            return 1;
        }
        out.put(head);
        out.put(fields[0]);
        out.put('-');
        out.put(fields[1]);
        out.put(tail);
        // A closed or full stdout: no point reading the rest of a large table.
        if (out.failed()) break;
    }
    if (st == LineReader::Status::Error) return failReading(out, err, kProgram, path, in.error());
    return finishOutput(out, err, kProgram);
}

int run(std::span<const char* const> args, Output& out, Output& err) {
    if (args.size() < 3) return failWithMessage(out, err, kProgram, {kArgsMessage});
    const std::string_view path(args[0]);
    int fd = openInput(args[0]);
    if (fd < 0) return failToOpen(out, err, kProgram, "Error happened in opening ", path, "");
    LineReader in(fd);
    return labelLines(in, path, args[1], args[2], out, err);
}

}  // namespace spine::label
