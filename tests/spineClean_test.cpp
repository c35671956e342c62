// spineClean: progressive Mauve backbone rows filtered and turned forward in genome 1.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "clean.hpp"
#include "decimal.hpp"
#include "capture.hpp"
#include "lines.hpp"
#include "output.hpp"
#include "text.hpp"

namespace {

using CleanRun = spine::testing::Captured;

// Feeds the text to cleanLines() straight from memory, with no file opened. The name passed along
// is only a label, and the short-row test expects to find it in the error message.
CleanRun cleanText(std::string_view input) {
    return spine::testing::capture([&](spine::Output& out, spine::Output& err) {
        spine::LineReader in(input);
        return spine::clean::cleanLines(in, "prog.backbone", out, err);
    });
}

// Goes through run(), so argument handling and file opening are tested too. The arguments start at
// the input path, without a program name.
CleanRun runClean(std::vector<const char*> args) {
    return spine::testing::capture([&](spine::Output& out, spine::Output& err) { return spine::clean::run(args, out, err); });
}

// A std::string, so that the command-line cases can append it to their messages with +.
const std::string kUsage(spine::clean::kUsage);

// The five rules written out plainly, for one line that reaches rule 4 with at
// least four fields.
std::string referenceClean(std::string_view line) {
    // These are plain substring tests, not field comparisons: "120\t0\t300\t400" is dropped
    // because the last digit of 120 completes "0\t0\t".
    if (spine::containsText(line, "\t0\t0") || spine::containsText(line, "0\t0\t") ||
        spine::containsText(line, "seq0_leftend\tseq0_rightend"))
        return "";
    // A line without a hyphen comes back byte for byte, extra fields included. This must precede
    // the parsing, which would reformat it.
    if (!spine::containsChar(line, '-')) return std::string(line) + "\n";
    std::string_view f[4];
    // The number of fields found is not checked here, so the caller must supply at least four.
    spine::splitTabs(line, f, 4);
    std::int64_t v[4];
    for (int i = 0; i < 4; ++i) v[i] = spine::parseDecimal(f[i]);
    // Both ends in genome 1 must be negative: -10, 20 stays as it is, while -10, -20, 300, 400
    // becomes 10, 20, -300, -400. wrapNeg leaves the smallest int64 unchanged, where a plain minus
    // would overflow.
    if (v[0] < 0 && v[1] < 0)
        for (auto& x : v) x = spine::wrapNeg(x);
    // Only the four parsed numbers are written, so a fifth field is lost and "+7" comes out as 7.
    return std::to_string(v[0]) + "\t" + std::to_string(v[1]) + "\t" + std::to_string(v[2]) + "\t" +
           std::to_string(v[3]) + "\n";
}

}  // namespace

TEST(SpineClean, DecidesEachLineByTheFirstRuleThatApplies) {
    struct Case {
        const char* what;
        std::string in, want;
    };
    // The case with a zero byte gives its length, 10, because a string built from the bare literal
    // would end at that byte.
    const Case cases[] = {
        {"reversed in genome 1: all four negated", "-10\t-20\t300\t400\n", "10\t20\t-300\t-400\n"},
        {"reversed in both genomes", "-10\t-20\t-300\t-400\n", "10\t20\t300\t400\n"},
        {"reversed in genome 2 only: rewritten to the same text", "10\t20\t-300\t-400\n", "10\t20\t-300\t-400\n"},
        {"only L1 negative: nothing negated", "-10\t20\t300\t400\n", "-10\t20\t300\t400\n"},
        {"only R1 negative: nothing negated", "10\t-20\t300\t400\n", "10\t-20\t300\t400\n"},
        {"forward row copied", "1\t10\t1\t10\n", "1\t10\t1\t10\n"},
        {"copied row loses its CR", "1\t10\t1\t10\r\n", "1\t10\t1\t10\n"},
        {"missing from genome 2 (rule 1)", "-10\t-20\t0\t0\n", ""},
        {"missing from genome 1 (rule 2)", "0\t0\t-300\t-400\n", ""},
        {"R1 ending in 0, then L2 of 0 (rule 2)", "120\t0\t300\t400\n", ""},
        {"R1 and L2 both 0 (rule 1)", "5\t0\t0\t9\n", ""},
        {"rule 1 needs only the digit after the tab", "5\t6\t0\t07\n", ""},
        {"header line (rule 3)", "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n", ""},
        {"header columns anywhere in a line", "x\tseq0_leftend\tseq0_rightend\n", ""},
        {"empty and CR-only lines", "\n\r\n\r\r\n", ""},
        {"fifth field dropped when rewritten", "-1\t-2\t3\t4\t5\n", "1\t2\t-3\t-4\n"},
        {"fifth field kept when copied", "1\t2\t3\t4\t5\n", "1\t2\t3\t4\t5\n"},
        {"non-numbers read as 0, '+' accepted", "-5\t-6\tx\t+7\n", "5\t6\t0\t-7\n"},
        {"a hyphen inside text takes rule 4", "a-b\tc\td\te\n", "0\t0\t0\t0\n"},
        {"smallest int64 stays itself when negated", "-9223372036854775808\t-1\t5\t-9223372036854775808\n",
         "-9223372036854775808\t1\t-5\t-9223372036854775808\n"},
        {"below the int64 range saturates, then negates to itself", "-99999999999999999999\t-2\t3\t4\n",
         "-9223372036854775808\t2\t-3\t-4\n"},
        {"copied line with no tabs at all", "just a note\n", "just a note\n"},
        {"bytes pass through a copied line", std::string("1\t2\0\xfe\t3\t4\n", 10), std::string("1\t2\0\xfe\t3\t4\n", 10)},
        {"no final line feed", "-1\t-2\t3\t4", "1\t2\t-3\t-4\n"},
        {"a whole progressive backbone",
         "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n1\t10\t1\t10\n11\t30\t11\t30\n-31\t-35\t106\t110\n"
         "36\t90\t31\t85\n171\t180\t0\t0\n91\t100\t86\t95\n101\t140\t131\t170\n0\t0\t171\t175\n141\t150\t96\t105\n"
         "151\t170\t111\t130\n",
         "1\t10\t1\t10\n11\t30\t11\t30\n31\t35\t-106\t-110\n36\t90\t31\t85\n91\t100\t86\t95\n101\t140\t131\t170\n"
         "141\t150\t96\t105\n151\t170\t111\t130\n"},
    };
    for (const auto& c : cases) {
        const CleanRun r = cleanText(c.in);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.want) << c.what;
        // Dropped lines are silent: they neither write a message nor change the status.
        EXPECT_EQ(r.err, "") << c.what;
    }
}

// Lines of every length from 1 to 100 bytes built from the characters the rules
// look at, so that each pattern turns up at every offset, across the 16-byte
// blocks the line is scanned in and past the 64 bytes handled in one piece.
TEST(SpineClean, AgreesWithTheRulesOnLinesOfEveryLength) {
    // A fixed seed, used with % and no library distribution, gives the same lines on each run.
    std::mt19937 rng(7);
    // Repeats act as weights: of 12 characters, four are 0 and three are tabs, so the patterns of
    // rules 1 and 2 come up often.
    const std::string alphabet = "0000\t\t\t-1dsq";
    const std::string title = "seq0_leftend\tseq0_rightend";
    std::string in, want;
    for (std::size_t len = 1; len <= 100; ++len) {
        for (int k = 0; k < 300; ++k) {
            std::string line(len, ' ');
            for (auto& c : line) c = alphabet[rng() % alphabet.size()];
            // The length check comes first because the unsigned subtraction would wrap. At 26
            // bytes, the title's own length, the + 1 makes the modulus 1 and the offset 0.
            if (k % 10 == 0 && len >= title.size()) line.replace(rng() % (len - title.size() + 1), title.size(), title);
            if (k % 3 == 0) line = "\t\t\t" + line;  // enough fields to rewrite
            // One short line with a hyphen could stop the whole run, so missing fields are filled
            // with tabs. The added tabs may complete a pattern, hence referenceClean() is given
            // the finished line.
            if (spine::countFields(line) < 4) line += "\t\t\t";
            in += line + "\n";
            want += referenceClean(line);
        }
    }
    const CleanRun r = cleanText(in);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // EXPECT_TRUE keeps a failure from printing both very long texts.
    EXPECT_TRUE(r.out == want);
}

TEST(SpineClean, ShortRowToRewriteStopsTheRunAndKeepsEarlierRows) {
    struct Case {
        std::string in, out, err;
    };
    const Case cases[] = {
        {"1\t2\t3\t4\n\n-1\t-2\t3\t4\nfree text - with a hyphen\n5\t6\t7\t8\n", "1\t2\t3\t4\n1\t2\t-3\t-4\n",
         "spineClean: prog.backbone: line 4: expected at least 4 tab-separated fields, found 1\n"},
        {"-1\t-2\t-3\r\n", "", "spineClean: prog.backbone: line 1: expected at least 4 tab-separated fields, found 3\n"},
    };
    for (const auto& c : cases) {
        const CleanRun r = cleanText(c.in);
        EXPECT_EQ(r.status, 1) << c.in;
        EXPECT_EQ(r.out, c.out) << c.in;
        EXPECT_EQ(r.err, c.err) << c.in;
    }
    // Short lines that never reach the rewrite are copied or dropped as usual.
    const CleanRun fine = cleanText("a\tb\n-7\t0\t0\nx\n");
    // The middle line has a hyphen and only three fields, but "\t0\t0" drops it by rule 1 before
    // its fields are counted.
    EXPECT_EQ(fine.status, 0);
    EXPECT_EQ(fine.out, "a\tb\nx\n");
}

TEST(SpineClean, CommandLine) {
    const std::string dataDir = std::string(TEST_DATA_DIR) + "/cli/spineClean/worked_example";
    const std::string input = dataDir + "/prog.backbone";
    const std::string missing = dataDir + "/no such file";
    struct Case {
        // These pointers refer to the strings declared above, which must outlive the cases.
        std::vector<const char*> args;
        int status;
        std::string out, err;
    };
    // A path that cannot be opened, or is a directory, is reported on out with the usage text,
    // whereas a read error goes to err. On Linux /proc/self/mem opens normally, but reading at
    // address 0 fails, which produces that error.
    const Case cases[] = {
        {{}, 1, kUsage, ""},
        {{missing.c_str()}, 1, "Error happened in opening " + missing + "!\n" + kUsage, ""},
        {{dataDir.c_str()}, 1, "Error happened in opening " + dataDir + "!\n" + kUsage, ""},
        {{input.c_str(), "ignored"}, 0,
         "1\t10\t1\t10\n11\t30\t11\t30\n31\t35\t-106\t-110\n36\t90\t31\t85\n91\t100\t86\t95\n101\t140\t131\t170\n"
         "141\t150\t96\t105\n151\t170\t111\t130\n",
         ""},
        {{"/proc/self/mem"}, 1, "", "spineClean: error reading /proc/self/mem: Input/output error\n"},
    };
    for (const auto& c : cases) {
        const CleanRun r = runClean(c.args);
        // The empty argument list has no args[0] to name the case by.
        const std::string what = c.args.empty() ? "no arguments" : c.args[0];
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
}
