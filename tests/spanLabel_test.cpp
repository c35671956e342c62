// spanLabel: each row as "LABEL1<tab>FIELD0-FIELD1<tab>LABEL2".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.hpp"
#include "label.hpp"
#include "lines.hpp"
#include "output.hpp"

namespace {

using LabelRun = spine::testing::Captured;

// Runs the line loop alone on text in memory. No file is opened: "table.tsv" is just the name that
// messages carry.
LabelRun labelText(std::string_view input, std::string_view before = "A", std::string_view after = "B") {
    return spine::testing::capture([&](spine::Output& out, spine::Output& err) {
        spine::LineReader in(input);
        return spine::label::labelLines(in, "table.tsv", before, after, out, err);
    });
}

// Runs the whole program, with its argument check and the opening of the file. The arguments start
// after the program's name.
LabelRun runLabel(std::vector<const char*> args) {
    return spine::testing::capture([&](spine::Output& out, spine::Output& err) { return spine::label::run(args, out, err); });
}

}  // namespace

TEST(SpanLabel, WritesOneLabelledRangePerLine) {
    struct Case {
        const char* what;
        std::string in, before, after, want;
    };
    // Where a NUL byte occurs, the strings are built with an explicit length, since a plain
    // literal would end at the NUL. The result is 11 bytes: the label of 2, a tab, the field of 3,
    // a dash, one byte, a tab, one byte and the line feed.
    const Case cases[] = {
        {"third field ignored", "100\t250\tnote\n", "A", "B", "A\t100-250\tB\n"},
        {"CR removed before the split", "100\t250\r\n", "A", "B", "A\t100-250\tB\n"},
        {"empty first field", "\t250\n", "A", "B", "A\t-250\tB\n"},
        {"empty second field", "100\t\n", "A", "B", "A\t100-\tB\n"},
        {"leading blank kept", " 100\t250\n", "A", "B", "A\t 100-250\tB\n"},
        {"two fields and a trailing tab", "100\t250\t\n", "A", "B", "A\t100-250\tB\n"},
        {"empty labels", "100\t250\n", "", "", "\t100-250\t\n"},
        {"empty and CR-only lines give nothing", "\n\r\n\r\r\n", "A", "B", ""},
        {"no final line feed", "1\t2\n3\t4", "A", "B", "A\t1-2\tB\nA\t3-4\tB\n"},
        {"a header is a row like any other", "start\tend\n", "A", "B", "A\tstart-end\tB\n"},
        {"labels and fields byte for byte", "%d\\n\t%s-x\n", "chr%1", "50%\\", "chr%1\t%d\\n-%s-x\t50%\\\n"},
        {"NUL and non-UTF-8 bytes pass through", std::string("a\0\xff\tb\n", 6), std::string("l\0", 2), "\xe9",
         std::string("l\0\ta\0\xff-b\t\xe9\n", 11)},
        {"CR inside a field stays", "1\r2\t3\n", "A", "B", "A\t1\r2-3\tB\n"},
    };
    for (const auto& c : cases) {
        const LabelRun r = labelText(c.in, c.before, c.after);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.want) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
}

TEST(SpanLabel, LineWithoutATabStopsTheRunAndKeepsEarlierLines) {
    const LabelRun r = labelText("1\t2\n\n\nlonely\n3\t4\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "A\t1-2\tB\n");
    EXPECT_EQ(r.err, "spanLabel: table.tsv: line 4: expected at least 2 tab-separated fields, found 1\n");
}

TEST(SpanLabel, CommandLine) {
    const std::string dataDir = std::string(TEST_DATA_DIR) + "/cli/spanLabel/ranges";
    const std::string input = dataDir + "/table.tsv";
    const std::string missing = dataDir + "/no such file";
    const std::string kArgs(spine::label::kArgsMessage);
    struct Case {
        std::vector<const char*> args;
        int status;
        std::string out, err;
    };
    // The missing arguments and the failed opening are reported on standard output, the reading
    // error on standard error; all give status 1. A directory counts as a file that cannot be
    // opened. On Linux /proc/self/mem opens but fails at the first read, which is how a reading
    // error is brought about without a broken disk.
    const Case cases[] = {
        {{}, 1, kArgs, ""},
        {{input.c_str()}, 1, kArgs, ""},
        {{input.c_str(), "A"}, 1, kArgs, ""},
        {{missing.c_str(), "A", "B"}, 1, "Error happened in opening " + missing + "!\n", ""},
        {{dataDir.c_str(), "A", "B"}, 1, "Error happened in opening " + dataDir + "!\n", ""},
        {{input.c_str(), "A", "B", "ignored"}, 0, "A\t100-250\tB\nA\t-250\tB\nA\t 7-9\tB\n", ""},
        {{"/proc/self/mem", "A", "B"}, 1, "", "spanLabel: error reading /proc/self/mem: Input/output error\n"},
    };
    for (const auto& c : cases) {
        const LabelRun r = runLabel(c.args);
        // The first case has no arguments, so args[0] may be read only after the check for empty.
        const std::string what = c.args.empty() ? "no arguments" : c.args[0];
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
}
