// pairCoords: backbone rows to HomBlk rows numbered along both genomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "capture.hpp"
#include "pair_model.hpp"
#include "decimal.hpp"
#include "lines.hpp"
#include "output.hpp"
#include "pair.hpp"
#include "text.hpp"

namespace {

using PairRun = spine::testing::Captured;

// Runs the conversion on text in memory. The name "in.txt" is what the error messages are expected
// to quote.
PairRun convertText(std::string_view input) {
    return spine::testing::capture([&](spine::Output& out, spine::Output& err) {
        spine::LineReader in(input);
        return spine::pair::convert(in, "in.txt", out, err);
    });
}

// Runs the whole command. The arguments start with the input path, without a program name, so an
// empty list stands for a call with no arguments.
PairRun runPair(std::vector<const char*> args) {
    return spine::testing::capture([&](spine::Output& out, spine::Output& err) { return spine::pair::run(args, out, err); });
}

// Held as a std::string so that the expected texts in CommandLine can be joined to it with +.
const std::string kUsage(spine::pair::kUsage);

}  // namespace

// Each expected text is written by hand and checked against both the program and the reference
// model. The random tests below have only the model to compare with, so this is where the model
// itself is held to known answers.
TEST(PairCoords, ConvertsBackbonesToHomBlk) {
    struct Case {
        const char* what;
        // Strings rather than char pointers, because one input contains a NUL byte and is built
        // with an explicit length of 9.
        std::string in, want;
    };
    // Rows come out by genome-1 start, and genome-2 ordinals count upwards from the anchor, the
    // genome-2 start belonging to the smallest genome-1 start. In the first case the anchor is
    // 500, so the starts 500 and 700 get ordinals 1 and 2, and 10, which lies below the anchor,
    // wraps round to 3. Where a start is repeated, the later row's values win, but both rows still
    // take up a position in the numbering.
    const Case cases[] = {
        {"anchor in the middle of genome 2: numbering wraps round",
         "700\t800\t700\t750\n10\t200\t500\t600\n300\t400\t-10\t-90\n",
         "10\t200\t1_HomBlock_1\t500\t600\t2_HomBlock_1\n"
         "300\t400\t1_HomBlock_2\t-10\t-90\t2_HomBlock_3\n"
         "700\t800\t1_HomBlock_3\t700\t750\t2_HomBlock_2\n"},
        {"the cleaned backbone of the pipeline example",
         "1\t10\t1\t10\n11\t30\t11\t30\n31\t35\t-106\t-110\n36\t90\t31\t85\n91\t100\t86\t95\n"
         "101\t140\t131\t170\n141\t150\t96\t105\n151\t170\t111\t130\n",
         "1\t10\t1_HomBlock_1\t1\t10\t2_HomBlock_1\n"
         "11\t30\t1_HomBlock_2\t11\t30\t2_HomBlock_2\n"
         "31\t35\t1_HomBlock_3\t-106\t-110\t2_HomBlock_6\n"
         "36\t90\t1_HomBlock_4\t31\t85\t2_HomBlock_3\n"
         "91\t100\t1_HomBlock_5\t86\t95\t2_HomBlock_4\n"
         "101\t140\t1_HomBlock_6\t131\t170\t2_HomBlock_8\n"
         "141\t150\t1_HomBlock_7\t96\t105\t2_HomBlock_5\n"
         "151\t170\t1_HomBlock_8\t111\t130\t2_HomBlock_7\n"},
        {"empty input", "", ""},
        {"only empty and CR lines", "\n\r\n\r\r\n\n", ""},
        {"CRLF endings and no final line feed", "700\t800\t700\t750\r\n10\t200\t500\t600\r\n300\t400\t-10\t-90",
         "10\t200\t1_HomBlock_1\t500\t600\t2_HomBlock_1\n"
         "300\t400\t1_HomBlock_2\t-10\t-90\t2_HomBlock_3\n"
         "700\t800\t1_HomBlock_3\t700\t750\t2_HomBlock_2\n"},
        {"columns after the fourth are ignored", "10\t20\t30\t40\tx\t-\t7\n",
         "10\t20\t1_HomBlock_1\t30\t40\t2_HomBlock_1\n"},
        {"ends given larger first are exchanged", "200\t10\t600\t500\n",
         "10\t200\t1_HomBlock_1\t500\t600\t2_HomBlock_1\n"},
        {"reverse ends given larger first", "5\t9\t-90\t-10\n", "5\t9\t1_HomBlock_1\t-10\t-90\t2_HomBlock_1\n"},
        {"a '-' in column 3 alone is a sign: forward block with a negative start", "1\t5\t10\t-20\n",
         "1\t5\t1_HomBlock_1\t-20\t10\t2_HomBlock_1\n"},
        {"every '-' is removed from columns 2 and 3 of a reverse block", "1\t5\t1-0\t-2-0-\n",
         "1\t5\t1_HomBlock_1\t-10\t-20\t2_HomBlock_1\n"},
        {"reverse genome-2 start 0 prints -0", "1\t5\t-0\t-7\n", "1\t5\t1_HomBlock_1\t-0\t-7\t2_HomBlock_1\n"},
        {"a column-title row becomes block 0..0 and the anchor",
         "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n5\t9\t50\t60\n1\t4\t70\t80\n",
         "0\t0\t1_HomBlock_1\t0\t0\t2_HomBlock_1\n"
         "1\t4\t1_HomBlock_2\t70\t80\t2_HomBlock_3\n"
         "5\t9\t1_HomBlock_3\t50\t60\t2_HomBlock_2\n"},
        {"anchor is the smallest genome-2 start: plain ascending numbering", "1\t2\t5\t6\n3\t4\t9\t9\n7\t8\t7\t7\n",
         "1\t2\t1_HomBlock_1\t5\t6\t2_HomBlock_1\n"
         "3\t4\t1_HomBlock_2\t9\t9\t2_HomBlock_3\n"
         "7\t8\t1_HomBlock_3\t7\t7\t2_HomBlock_2\n"},
        // Ordinal 2 (genome-2 start 50) is printed by no row: its block is
        // shadowed by the later block with the same genome-1 start.
        {"same genome-1 start: both rows print the later one, consecutive ordinals",
         "100\t110\t50\t55\n1\t5\t10\t15\n100\t120\t-70\t-75\n",
         "1\t5\t1_HomBlock_1\t10\t15\t2_HomBlock_1\n"
         "100\t120\t1_HomBlock_2\t-70\t-75\t2_HomBlock_3\n"
         "100\t120\t1_HomBlock_3\t-70\t-75\t2_HomBlock_3\n"},
        {"same genome-1 start as the first block: the later row gives the anchor",
         "1\t5\t10\t15\n1\t6\t30\t35\n9\t9\t20\t25\n",
         "1\t6\t1_HomBlock_1\t30\t35\t2_HomBlock_1\n"
         "1\t6\t1_HomBlock_2\t30\t35\t2_HomBlock_1\n"
         "9\t9\t1_HomBlock_3\t20\t25\t2_HomBlock_3\n"},
        {"same genome-2 start: later end, orientation and last ordinal for both",
         "1\t5\t10\t15\n20\t25\t40\t45\n30\t35\t-40\t-48\n",
         "1\t5\t1_HomBlock_1\t10\t15\t2_HomBlock_1\n"
         "20\t25\t1_HomBlock_2\t-40\t-48\t2_HomBlock_3\n"
         "30\t35\t1_HomBlock_3\t-40\t-48\t2_HomBlock_3\n"},
        {"same genome-2 start below the anchor keeps its last position after the wrap",
         "1\t5\t50\t55\n6\t7\t10\t12\n8\t9\t10\t11\n",
         "1\t5\t1_HomBlock_1\t50\t55\t2_HomBlock_1\n"
         "6\t7\t1_HomBlock_2\t10\t11\t2_HomBlock_3\n"
         "8\t9\t1_HomBlock_3\t10\t11\t2_HomBlock_3\n"},
        {"fields that are no plain numbers", "+5\t0012\tx\t+7\n",
         "5\t12\t1_HomBlock_1\t0\t7\t2_HomBlock_1\n"},
        {"out-of-range values saturate and keep their full width",
         "99999999999999999999\t-99999999999999999999\t4294967296\t-9223372036854775808\n",
         "-9223372036854775808\t9223372036854775807\t1_HomBlock_1\t-9223372036854775808\t4294967296\t2_HomBlock_1\n"},
        {"genome-2 interval of 2^32", "7\t8\t1\t4294967297\n", "7\t8\t1_HomBlock_1\t1\t4294967297\t2_HomBlock_1\n"},
        {"genome-1 interval of 2^32", "1\t4294967297\t3\t4\n",
         "1\t4294967297\t1_HomBlock_1\t3\t4\t2_HomBlock_1\n"},
        {"intervals of 2^32 - 1", "1\t4294967296\t0\t4294967295\n",
         "1\t4294967296\t1_HomBlock_1\t0\t4294967295\t2_HomBlock_1\n"},
        {"coordinates beyond 32 bits", "16452783899\t16452783924\t-8589934592\t-8589934600\n",
         "16452783899\t16452783924\t1_HomBlock_1\t-8589934592\t-8589934600\t2_HomBlock_1\n"},
        {"genome-2 start alone negative", "1\t6\t7\t-8\n", "1\t6\t1_HomBlock_1\t-8\t7\t2_HomBlock_1\n"},
        {"negative genome-1 values, read as they stand", "-5\t-9\t1\t2\n3\t4\t5\t6\n",
         "-9\t-5\t1_HomBlock_1\t1\t2\t2_HomBlock_1\n3\t4\t1_HomBlock_2\t5\t6\t2_HomBlock_2\n"},
        {"NUL and non-UTF-8 bytes in a field read as 0", std::string("1\t2\t\0\xff\t4\n", 9),
         "1\t2\t1_HomBlock_1\t0\t4\t2_HomBlock_1\n"},
    };
    for (const auto& c : cases) {
        const PairRun r = convertText(c.in);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.want) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_EQ(spine::model::referenceHomBlk(c.in), c.want) << "reference model: " << c.what;
    }
}

// Random backbones with many repeated starts on both genomes, in several value
// ranges (long intervals force the wide representation) and orders, large
// enough for every level of the radix sort.
TEST(PairCoords, AgreesWithTheRulesOnRandomBackbones) {
    // Both ends of the coordinate range can be drawn. A presorted shape feeds the rows in order of
    // their smaller genome-1 or genome-2 coordinate.
    struct Shape {
        const char* what;
        std::int64_t lo, hi;  // coordinate range
        std::size_t rows;
        int presort;  // 0 none, 1 by column 0, 2 by column 2
    };
    const Shape shapes[] = {
        {"tiny range, heavy repeats", 0, 40, 3000, 0},
        {"genome-sized", 1, 5000000, 20000, 0},
        {"sorted along genome 1", 1, 200000, 20000, 1},
        {"sorted along genome 2", 1, 200000, 20000, 2},
        {"beyond 32 bits", 1, std::int64_t{1} << 40, 5000, 0},
        {"negative coordinates", -100000, 100000, 5000, 0},
        {"the whole int64 range", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
         5000, 0},
        {"under 256 rows (no radix pass)", 1, 100, 200, 0},
    };
    // The fixed seed makes a failure repeatable with the same standard library. The distributions
    // may turn the same engine output into other values elsewhere, so no expected text can be
    // stored for these rows.
    std::mt19937_64 rng(20240611);
    for (const auto& sh : shapes) {
        std::uniform_int_distribution<std::int64_t> coord(sh.lo, sh.hi);
        std::uniform_int_distribution<int> pick(0, 99);
        std::vector<std::pair<std::int64_t, std::string>> rows;
        for (std::size_t i = 0; i < sh.rows; ++i) {
            const std::int64_t a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
            // One draw from 0 to 99 decides the row's form. Values from 95 up add a fifth column,
            // and such rows keep their plain third and fourth columns.
            const int odd = pick(rng);
            std::string c2 = std::to_string(c), c3 = std::to_string(d);
            // Only values that are not negative get the extra '-', so no field starts with two. A
            // row with a draw below 30 and a negative value falls through to the next branch
            // instead: c = -5 becomes "+-5", which counts as reverse and reads as 5 once the '-'
            // is removed.
            if (odd < 30 && c >= 0 && d >= 0) {  // reverse block, as Mauve writes it
                c2 = "-" + c2;
                c3 = "-" + c3;
            } else if (odd < 32 && !sh.presort) {
                c2 = "+" + c2;  // the general path
            } else if (odd < 33 && !sh.presort) {
                // Reached for a draw of 32 only. The field reads as 0, so the row's genome-2 start
                // may no longer be min(c, d); a presorted shape would then be out of order, which
                // is why those shapes are left out.
                c3 = "junk";
            }
            std::string line = std::to_string(a) + "\t" + std::to_string(b) + "\t" + c2 + "\t" + c3;
            if (odd >= 95) line += "\textra";
            // The key is the smaller coordinate because the conversion exchanges ends given larger
            // first. For a reverse block c and d are the values without their sign, which is also
            // how the starts are compared.
            rows.emplace_back(sh.presort == 2 ? std::min(c, d) : std::min(a, b), line + "\n");
        }
        // The stable sort keeps rows with equal starts in the order they were drawn, and that
        // order decides which of them wins.
        if (sh.presort)
            std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::string in;
        for (const auto& r : rows) in += r.second;
        const PairRun got = convertText(in);
        EXPECT_EQ(got.status, 0) << sh.what;
        // Compares inside EXPECT_TRUE so that a failure names the shape without printing thousands
        // of rows.
        EXPECT_TRUE(got.out == spine::model::referenceHomBlk(in)) << sh.what;
    }
}

TEST(PairCoords, SwitchesToWideValuesMidwayWithoutLosingRows) {
    // Short intervals first, then one longer than 2^32, then short again.
    std::string in;
    // 7 and 601 share no factor, so the 600 genome-1 starts are all different and arrive out of
    // order, while the genome-2 starts repeat among 37 values.
    for (int i = 0; i < 600; ++i) in += std::to_string(i * 7 % 601) + "\t1000\t" + std::to_string(i % 37) + "\t900\n";
    in += "5\t5000000001\t-3\t-4\n";
    // Reverse rows whose starts repeat on both genomes, 13 values on one and 11 on the other. They
    // also collide with starts from the first loop, so replacement has to work across the switch.
    for (int i = 0; i < 300; ++i) in += std::to_string(i % 13) + "\t20\t-" + std::to_string(i % 11) + "\t-30\n";
    const PairRun got = convertText(in);
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.out == spine::model::referenceHomBlk(in));
    // 600 + 1 + 300 rows: a row whose start is repeated still prints a line of its own.
    EXPECT_EQ(std::count(got.out.begin(), got.out.end(), '\n'), 901);
}

// Ordinals depend on the sorted starts of the whole input, so no row can be numbered until the
// last one is read. A short row anywhere must therefore leave the output empty, even after good
// rows.
TEST(PairCoords, TooFewFieldsStopsBeforeAnyRowIsWritten) {
    struct Case {
        std::string in, err;
    };
    const Case cases[] = {
        {"1\t2\t3\t4\n\n5\t6\t7\n8\t9\t10\t11\n",
         "pairCoords: in.txt: line 3: expected at least 4 tab-separated fields, found 3\n"},
        {"nothing here\n", "pairCoords: in.txt: line 1: expected at least 4 tab-separated fields, found 1\n"},
        {"1\t2\t3\t4\r\n\r\n\r\n1\t2\t-3", "pairCoords: in.txt: line 4: expected at least 4 tab-separated fields, found 3\n"},
        {"1\t2\t-\n", "pairCoords: in.txt: line 1: expected at least 4 tab-separated fields, found 3\n"},
    };
    for (const auto& c : cases) {
        const PairRun r = convertText(c.in);
        EXPECT_EQ(r.status, 1) << c.in;
        EXPECT_EQ(r.out, "") << c.in;
        EXPECT_EQ(r.err, c.err) << c.in;
    }
}

TEST(PairCoords, CommandLine) {
    // TEST_DATA_DIR has to be defined by the build as a string literal.
    const std::string dataDir = std::string(TEST_DATA_DIR) + "/cli/pairCoords/worked_example";
    const std::string input = dataDir + "/backbone";
    const std::string missing = dataDir + "/no such file";
    struct Case {
        // Plain pointers into the strings above, which must outlive the table.
        std::vector<const char*> args;
        int status;
        std::string out, err;
    };
    // A path that cannot be opened, or is a directory, gives its message and the usage text on
    // standard output with nothing on the error stream. A failure while reading is reported on the
    // error stream alone. The /proc path ties that last case to Linux, where reading from the
    // unmapped start of the process's memory fails.
    const Case cases[] = {
        {{}, 1, kUsage, ""},
        {{missing.c_str()}, 1, "Error happened in opening the file " + missing + "!\n" + kUsage, ""},
        {{dataDir.c_str()}, 1, "Error happened in opening the file " + dataDir + "!\n" + kUsage, ""},
        {{input.c_str(), "ignored", "also ignored"}, 0,
         "10\t200\t1_HomBlock_1\t500\t600\t2_HomBlock_1\n"
         "300\t400\t1_HomBlock_2\t-10\t-90\t2_HomBlock_3\n"
         "700\t800\t1_HomBlock_3\t700\t750\t2_HomBlock_2\n",
         ""},
        // Opens as a regular file, but reading it fails: no partial numbering.
        {{"/proc/self/mem"}, 1, "", "pairCoords: error reading /proc/self/mem: Input/output error\n"},
    };
    for (const auto& c : cases) {
        const PairRun r = runPair(c.args);
        // The empty argument list needs its own label, since args[0] does not exist there.
        const std::string what = c.args.empty() ? "no arguments" : c.args[0];
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
}
