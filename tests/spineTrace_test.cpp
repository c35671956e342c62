// spineTrace against a literal, map-based model of its rules, on the worked
// example and on many random files, and the fast backbone selection against the
// plain quadratic scan it replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "decimal.hpp"
#include "lines.hpp"
#include "output.hpp"
#include "text.hpp"
#include "keys.hpp"
#include "trace.hpp"
#include "trace_model.hpp"

using namespace spine;
using model::modelTrace;
using model::scanSelect;

namespace {

// The two ends of the range of std::int64_t, used where a length, a difference or a next ordinal
// no longer fits in that type.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Runs the trace on a file held in memory under the name in.tsv and returns the status with the
// normal output. If errText is given it is overwritten, with an empty string when nothing was
// reported.
std::pair<int, std::string> runTrace(const std::string& file, std::string* errText = nullptr) {
    std::string out, err;
    int status;
    {
        // The inner block ends the life of both Outputs before the strings are read, so text that
        // an Output might hold back until its destruction is already in out and err.
        Output o(&out), e(&err);
        status = trace::runOnBytes(file, "in.tsv", o, e);
    }
    if (errText) *errText = err;
    return {status, out};
}

// Builds one six-column line. Only the sign of the fourth column shows the direction, and the
// genome-2 coordinates stay at 5 and 9, so cases differ just in genome-1 span, direction and
// ordinal.
std::string row(std::int64_t a, std::int64_t b, bool rev, std::int64_t ord) {
    return std::to_string(a) + "\t" + std::to_string(b) + "\t1_HomBlock_x\t" + (rev ? "-5" : "5") + "\t9\t2_HomBlock_" +
           std::to_string(ord) + "\n";
}

}  // namespace

// The longest block, ordinals 3 and 4 on rows 4 and 5, gets number 1 in both genomes and counting
// goes round from there. Row 8 is 5 in genome 1 and row 1 follows as 6; ordinal 8 is 6 in genome 2
// and ordinal 1 follows as 7. Row 7, at 4 and 3, ends as HOM because 3 does not lie between the 6
// and 7 of its backbone neighbours.
TEST(SpineTrace, WorkedExample) {
    const std::string file =
        "1\t10\t1_HomBlock_1\t1\t10\t2_HomBlock_1\n11\t30\t1_HomBlock_2\t11\t30\t2_HomBlock_2\n"
        "31\t35\t1_HomBlock_3\t-106\t-110\t2_HomBlock_6\n36\t90\t1_HomBlock_4\t31\t85\t2_HomBlock_3\n"
        "91\t100\t1_HomBlock_5\t86\t95\t2_HomBlock_4\n101\t140\t1_HomBlock_6\t131\t170\t2_HomBlock_8\n"
        "141\t150\t1_HomBlock_7\t96\t105\t2_HomBlock_5\n151\t170\t1_HomBlock_8\t111\t130\t2_HomBlock_7\n";
    auto [status, out] = runTrace(file);
    EXPECT_EQ(status, 0);
    // The model covers the whole text, while the literal endings below tie both sides to known
    // numbers, so a mistake shared by model and program still shows.
    EXPECT_EQ(out, modelTrace(file));
    const char* want[] = {"6\t7\t2_HomBlock_1", "7\t8\t2_HomBlock_1", "8\t4\tRC", "1\t1\t2_HomBlock_3",
                          "2\t2\t2_HomBlock_3", "3\t6\t2_HomBlock_8", "4\t3\tHOM", "5\t5\tHOM"};
    std::size_t at = 0;
    for (const char* w : want) {
        std::size_t nl = out.find('\n', at);
        std::string l = out.substr(at, nl - at);
        // The leading tab makes the first number match as a whole column, so 16 cannot pass for 6.
        EXPECT_TRUE(l.ends_with(std::string("\t") + w)) << l;
        at = nl + 1;
    }
}

TEST(SpineTrace, EdgeCasesMatchModel) {
    // Each of these files must succeed, and the model supplies the expected text. The small cases
    // differ in one point: ordinals 4, 5, 6 run on, 4, 5, 7 break off, 5, 4 go down and 4, 4
    // repeat. With kMin and kMax the length itself overflows, and the largest ordinal has no
    // successor; in the next case the smallest ordinal follows it, which is what adding one with
    // wraparound would give.
    const std::string cases[] = {
        "",
        "\n\r\n\n",
        row(1, 10, true, 1) + row(11, 20, true, 2),                      // reverse rows only
        row(1, 10, false, 4) + row(11, 20, false, 5) + row(21, 30, false, 6),
        row(1, 10, false, 4) + row(11, 20, false, 5) + row(21, 30, false, 7),
        row(1, 10, false, 5) + row(11, 20, false, 4),
        row(1, 10, false, 4) + row(11, 20, false, 4),
        row(1, 10, false, 4) + row(5, 6, true, 9) + row(11, 20, false, 5),
        row(1, 10, false, 4) + "\n\n" + row(11, 20, false, 5),          // empty line does not break a block
        row(10, 1, false, 1) + row(30, 20, false, 3),                    // negative lengths
        "1\t10\tx\t5\t9\t17\n11\t20\tx\t5\t9\t18\n",                    // bare numbers as block names
        row(1, 10, false, 1) + row(1, 50, false, 3) + row(1, 5, true, 6), // duplicate column-0 texts
        row(1, 10, false, 2) + row(11, 20, false, 9) + row(21, 30, false, 2),  // duplicate block names
        "1\t10\tx\t5-\t9\t2_HomBlock_1\n",                               // '-' after the first digit
        "1\t10\tx\t5\t9\t\n11\t20\tx\t5\t9\t\n",                         // empty block names
        "1\t10\tx\t5\t9\t\n11\t99\tx\t5\t9\tzz\n",
        row(kMin, kMax, false, 1) + row(kMax, kMin, false, 3) + row(0, kMax, false, kMax),
        "1\t10\tx\t5\t9\t2_HomBlock_9223372036854775807\n2\t10\tx\t5\t9\t2_HomBlock_-9223372036854775808\n",
        row(1, 10, false, 1) + "\r\r" + row(11, 20, false, 2) + "11\t30\tx\t5\t9\t2_HomBlock_3",  // no final LF
        row(1, 100, false, 3) + row(200, 299, false, 1) + row(300, 310, false, 2),  // equal totals tie
    };
    for (const auto& c : cases) {
        auto [status, out] = runTrace(c);
        EXPECT_EQ(status, 0) << c;
        EXPECT_EQ(out, modelTrace(c)) << c;
    }
}

TEST(SpineTrace, TiesRankByFirstLine) {
    // Two blocks of length 10 out of order with each other behind a longest one:
    // the earlier one is ranked first and taken; the later is turned down.
    const std::string file = row(1, 100, false, 1) + row(101, 110, false, 4) + row(111, 120, false, 3);
    auto [status, out] = runTrace(file);
    EXPECT_EQ(status, 0);
    // The longest block sits at 1 and 1. Once the block at 2 and 4 is taken, the one at 3 and 3
    // would have to lie between 4 and 1 going round genome 2, and it does not.
    EXPECT_NE(out.find("2_HomBlock_4\t2\t4\t2_HomBlock_4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("2_HomBlock_3\t3\t3\tHOM\n"), std::string::npos) << out;
}

TEST(SpineTrace, TooFewFieldsStopsBeforeAnyOutput) {
    std::string err;
    auto [status, out] = runTrace(row(1, 10, false, 1) + "\n  \n" + row(2, 3, false, 2), &err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "spineTrace: in.tsv: line 3: expected at least 6 tab-separated fields, found 1\n");
}

TEST(SpineTrace, RandomFilesMatchModel) {
    // A fixed seed lets a failing file come up again on the next run.
    std::mt19937_64 rng(12345);
    for (int iter = 0; iter < 400; ++iter) {
        const int n = 1 + static_cast<int>(rng() % 40);
        const bool smallKeys = rng() % 2;  // provoke duplicate column-0 texts
        std::string file;
        std::int64_t pos = 1;
        for (int i = 0; i < n; ++i) {
            // Starts 60 apart with lengths from -5 to 44 keep the spans separate and the keys
            // distinct. With smallKeys, starts from 0 to 7 repeat often, so several rows share a
            // key.
            std::int64_t st = smallKeys ? static_cast<std::int64_t>(rng() % 8) : pos;
            std::int64_t len = static_cast<std::int64_t>(rng() % 50) - 5;
            pos += 60;
            std::int64_t ord = static_cast<std::int64_t>(rng() % (n + 2));
            // Two neighbouring rows that both take this branch get ordinals i and i + 1, which
            // purely random ordinals would seldom give.
            if (rng() % 3 == 0 && i > 0) ord = i + 1;  // runs of consecutive ordinals
            bool rev = rng() % 6 == 0;
            std::string name = rng() % 15 == 0 ? std::to_string(ord) : "2_HomBlock_" + std::to_string(ord);
            if (rng() % 40 == 0) name = "";
            // Some rows get a seventh column or a CR LF ending, so extra fields and mixed line
            // ends are covered too.
            file += std::to_string(st) + "\t" + std::to_string(st + len) + "\t1_HomBlock_" + std::to_string(i + 1) + "\t" +
                    (rev ? "-" : "") + "7\t8\t" + name + (rng() % 5 == 0 ? "\textra" : "") + (rng() % 7 == 0 ? "\r\n" : "\n");
            if (rng() % 10 == 0) file += "\n";
        }
        auto [status, out] = runTrace(file);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(out, modelTrace(file)) << file;
    }
}

TEST(BackboneSelection, MatchesScanOnRandomInputs) {
    std::mt19937_64 rng(777);
    for (int iter = 0; iter < 3000; ++iter) {
        // Zero is possible, so empty input is compared as well.
        const std::size_t n = rng() % 30;
        const int mode = static_cast<int>(rng() % 4);
        std::vector<std::int64_t> end1(n), end2(n);
        for (std::size_t i = 0; i < n; ++i) {
            switch (mode) {
                case 0:  // a permutation-like small range with repeats
                    end1[i] = static_cast<std::int64_t>(rng() % (n + 1));
                    end2[i] = static_cast<std::int64_t>(rng() % (n + 1));
                    break;
                case 1:  // values near the int64 bounds, so differences wrap
                    end1[i] = (rng() % 2 ? kMax - static_cast<std::int64_t>(rng() % 4) : kMin + static_cast<std::int64_t>(rng() % 4));
                    end2[i] = (rng() % 2 ? kMax - static_cast<std::int64_t>(rng() % 4) : kMin + static_cast<std::int64_t>(rng() % 4));
                    break;
                case 2:  // anything
                    end1[i] = static_cast<std::int64_t>(rng());
                    end2[i] = static_cast<std::int64_t>(rng());
                    break;
                default:  // ends around zero and the half-way points
                    // kMin / 2 is -2^62, so adding -2 to 2 cannot overflow, while end1 values lie
                    // either close together or about half the signed range apart.
                    end1[i] = static_cast<std::int64_t>(rng() % 5) - 2 + (rng() % 2 ? kMin / 2 : 0);
                    end2[i] = static_cast<std::int64_t>(rng() % 7) - 3;
                    break;
            }
        }
        ASSERT_EQ(trace::selectBackbone(end1, end2), scanSelect(end1, end2)) << "iteration " << iter;
    }
}

TEST(BackboneSelection, NeighboursBeyondHundredThousand) {
    // Ends far apart still count as neighbours: the third block lies between the
    // first two along genome 1 and along genome 2.
    std::vector<std::int64_t> end1{1, 300000, 150000}, end2{1, 300000, 150000};
    EXPECT_EQ(trace::selectBackbone(end1, end2), (std::vector<std::uint8_t>{1, 1, 1}));
    // The third block still fits along genome 1, but 400000 lies past both others in genome 2, so
    // its flag becomes 0.
    end2 = {1, 300000, 400000};
    EXPECT_EQ(trace::selectBackbone(end1, end2), (std::vector<std::uint8_t>{1, 1, 0}));
}

TEST(SpineTrace, FileChangedBetweenPasses) {
    const std::string a = row(1, 10, false, 1) + row(11, 20, false, 2) + row(21, 30, true, 3);
    const std::string edited = row(1, 10, false, 1) + row(11, 20, false, 5) + row(21, 30, true, 3);
    // p1, p2 and p3 are what the three passes read in turn, so a file that changes during the run
    // can be imitated without touching the disk.
    struct Case { std::string p1, p2, p3; int status; bool changedMessage; };
    // A pass must find the same rows with the same first-column keys as the pass before. Changing
    // 11 to 12 is therefore a failure, while changing an ordinal is not noticed.
    const Case cases[] = {
        {a, a, a, 0, false},
        {a, a + row(31, 40, false, 4), a, 1, true},                 // row added
        {a, a, row(1, 10, false, 1), 1, true},                      // rows removed
        {a, row(1, 10, false, 1) + row(12, 20, false, 2) + row(21, 30, true, 3), a, 1, true},  // key edited
        {a, a, "1\t10\n", 1, true},                                 // too few fields now
        {a, edited, a, 0, false},                                   // same keys: numbers from what pass 2 read
        {a, "", a, 1, true},
    };
    for (const auto& c : cases) {
        // The views point into the strings of c, which outlive the call.
        const std::string_view passes[] = {c.p1, c.p2, c.p3};
        std::string out, err;
        int status;
        {
            Output o(&out), e(&err);
            status = trace::runOnPasses(passes, "f.tsv", o, e);
        }
        EXPECT_EQ(status, c.status) << c.p2 << c.p3;
        EXPECT_EQ(err, c.changedMessage ? "spineTrace: f.tsv changed while it was being read\n" : "");
    }
    // The edited genome-2 ordinal of row 2 is what its circular number shows.
    const std::string_view passes[] = {a, edited, a};
    std::string out, err;
    {
        Output o(&out), e(&err);
        trace::runOnPasses(passes, "f.tsv", o, e);
    }
    // The number 5 comes from the edited text. The name 2_HomBlock_2 and the block label
    // 2_HomBlock_1 come from a, since ordinals 1 and 5 would not have joined into one block.
    EXPECT_NE(out.find("2_HomBlock_2\t2\t5\t2_HomBlock_1\n"), std::string::npos) << out;
}

TEST(KeyTable, CanonicalDecimalsAndOtherTextsShareOneIdSpace) {
    std::int64_t v = 0;
    // A text is canonical when printing its value gives the same text back, which rules out -0,
    // leading zeros, a plus sign and values outside the 64-bit range.
    const std::pair<std::string_view, bool> canon[] = {
        {"0", true}, {"7", true}, {"-7", true}, {"9223372036854775807", true}, {"-9223372036854775808", true},
        {"-0", false}, {"07", false}, {"+7", false}, {"", false}, {"-", false}, {"9223372036854775808", false},
        {"-9223372036854775809", false}, {"99999999999999999999", false}, {"1a", false}, {"1 ", false}};
    for (auto [s, want] : canon) EXPECT_EQ(readCanonicalDecimal(s, v), want) << s;

    // Keys in ascending order, repeats, keys out of order, and texts that read as
    // the same number but are different keys.
    trace::KeyTable keys;
    // Ids are given in order of first appearance: 5 gets 0, 7 gets 1, 3 gets 2, 007 gets 3 and +7
    // gets 4, while a repeat returns its earlier id.
    const char* seq[] = {"5", "7", "7", "3", "007", "+7", "5", "abc", "9", "3", "", "-1", "9"};
    std::map<std::string, std::uint32_t> seen;
    for (const char* s : seq) {
        std::uint32_t id = keys.intern(s);
        // emplace leaves an existing entry alone, so the map keeps the id from the first time a
        // text was seen.
        auto [it, fresh] = seen.emplace(s, id);
        EXPECT_EQ(id, it->second) << s;
        if (fresh) {
            EXPECT_EQ(id, seen.size() - 1) << s;
        }
    }
    EXPECT_EQ(keys.size(), seen.size());
    // Matching is tested after the index is gone, so it must work from the stored keys alone.
    keys.dropIndex();
    for (auto& [s, id] : seen) {
        // Every pair is tried, so 7, 007 and +7 must each match only their own id.
        for (auto& [t, other] : seen) EXPECT_EQ(keys.matches(id, t), s == t) << s << " vs " << t;
    }
}
