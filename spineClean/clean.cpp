#include "clean.hpp"

#include "decimal.hpp"
#include "report.hpp"
#include "text.hpp"

namespace spine::clean {

namespace {

enum class Verdict { Drop, Rewrite, Copy };

// The rules look for text anywhere in the line, not at particular columns, and
// the first that applies decides.
Verdict judge(std::string_view line) {
    // A segment missing from genome 2 ends in "\t0\t0"; one missing from genome 1
    // starts with "0\t0\t". Both are dropped before any sign handling, so a row
    // missing from one genome and reversed in the other goes too.
    if (containsText(line, "\t0\t0")) return Verdict::Drop;
    if (containsText(line, "0\t0\t")) return Verdict::Drop;
    // The column-title line of the backbone file.
    if (containsText(line, "seq0_leftend\tseq0_rightend")) return Verdict::Drop;
    // A negative end somewhere: the row may be reversed in genome 1.
    if (containsChar(line, '-')) return Verdict::Rewrite;
    return Verdict::Copy;
}

}  // namespace

int cleanLines(LineReader& in, std::string_view path, Output& out, Output& err) {
    std::string_view line;
    std::string_view fields[4];
    LineReader::Status st;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        switch (judge(line)) {
        case Verdict::Drop:
            break;
        case Verdict::Copy:
            out.put(line);
            out.put('\n');
            break;
        case Verdict::Rewrite: {
            std::size_t got = splitTabs(line, fields, 4);
            if (got < 4) {
                // Free text with a hyphen is no segment; writing zeros for the
                // missing ends would invent one, so stop and name the line.
                finishOutput(out, err, kProgram);
                reportTooFewFields(err, kProgram, path, in.lineNumber(), 4, got);
                return 1;
            }
            std::int64_t v[4];
            for (int i = 0; i < 4; ++i) v[i] = parseDecimal(fields[i]);
            // Reversed in genome 1: read the segment from the other strand, so
            // genome 1 becomes forward and genome 2 flips with it.
            if (v[0] < 0 && v[1] < 0) {
                for (auto& x : v) x = wrapNeg(x);
            }
            out.putInt(v[0]);
            out.put('\t');
            out.putInt(v[1]);
            out.put('\t');
            out.putInt(v[2]);
            out.put('\t');
            out.putInt(v[3]);
            out.put('\n');
            break;
        }
        }
        // A closed or full stdout: no point reading the rest of a large file.
        if (out.failed()) break;
    }
    if (st == LineReader::Status::Error) {
        finishOutput(out, err, kProgram);
        reportReadError(err, kProgram, path, in.error());
        return 1;
    }
    return finishOutput(out, err, kProgram);
}

int run(std::span<const char* const> args, Output& out, Output& err) {
    if (args.empty()) {
        out.put(kUsage);
        finishOutput(out, err, kProgram);
        return 1;
    }
    const std::string_view path(args[0]);
    int fd = openInput(args[0]);
    if (fd < 0) {
        out.put("Error happened in opening ");
        out.put(path);
        out.put("!\n");
        out.put(kUsage);
        finishOutput(out, err, kProgram);
        return 1;
    }
    LineReader in(fd);
    return cleanLines(in, path, out, err);
}

}  // namespace spine::clean
