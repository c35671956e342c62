// A full disk under the core programs that write as they read: the failed
// write is reported once, with the program's name and the reason, the status
// is 1, and a program that streams stops reading instead of going through the
// rest of a large file.
#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

#include "clean.hpp"
#include "label.hpp"
#include "lines.hpp"
#include "output.hpp"
#include "pair.hpp"

namespace {

struct Case {
    const char* program;
    std::string line;  // repeated to make the input
    int lines;
    std::function<int(spine::LineReader&, spine::Output&, spine::Output&)> body;
    bool streams;  // writes as it reads, so it can stop reading early
};

}  // namespace

TEST(FailedWrite, IsReportedAndStopsTheRun) {
    const Case cases[] = {
        {"spineClean", "1\t2\t3\t4\n", 100000,
         [](auto& in, auto& out, auto& err) { return spine::clean::cleanLines(in, "prog.backbone", out, err); }, true},
        {"spanLabel", "1\t2\n", 100000,
         [](auto& in, auto& out, auto& err) { return spine::label::labelLines(in, "table.tsv", "A", "B", out, err); },
         true},
        // pairCoords reads its whole input before it writes a row.
        {"pairCoords", "", 1000,
         [](auto& in, auto& out, auto& err) { return spine::pair::convert(in, "in.txt", out, err); }, false},
    };
    for (const Case& c : cases) {
        std::string in;
        for (int i = 0; i < c.lines; ++i) in += c.line.empty() ? std::to_string(i) + "\t1\t2\t3\n" : c.line;
        const int fd = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(fd, 0);
        std::string err;
        int status;
        std::uint64_t linesRead;
        {
            spine::Output out(fd, 256), errOut(&err);
            spine::LineReader reader(in);
            status = c.body(reader, out, errOut);
            linesRead = reader.lineNumber();
        }
        ::close(fd);
        EXPECT_EQ(status, 1) << c.program;
        EXPECT_EQ(err, std::string(c.program) + ": error writing output: No space left on device\n") << c.program;
        if (c.streams) {
            EXPECT_LT(linesRead, 1000u) << c.program << " read on after the write failed";
        }
    }
}
