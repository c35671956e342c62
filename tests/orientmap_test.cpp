// spineOrient's map: written and read back, every refusal with its line, and
// the summary and the sentence under the plot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.hpp"
#include "orientmap.hpp"

using namespace spine;
using namespace spine::orientmap;

namespace {

// Reads a map from text and returns "" when readMap accepts it, with the records left in entries.
// On a refusal it returns the full message that reportMapProblem writes, under the fixed names
// "prog" and "m.tsv", so the tests compare whole error lines and not just a failure flag.
std::string readBack(const std::string& text, std::vector<Entry>& entries) {
    LineReader in{std::string_view(text)};
    Problem p;
    if (readMap(in, entries, p)) return "";
    const auto c = spine::testing::capture([&](Output&, Output& e) {
        reportMapProblem(e, "prog", "m.tsv", p);
        return 1;
    });
    return c.err;
}

TEST(OrientMap, WrittenAndReadBack) {
    // The new starts agree with the lengths: b takes 1 to 5 and a takes 6 to 15. A pair that left
    // a gap would be refused on reading back.
    const std::vector<Entry> entries = {{"a", 10, 1, 6, true, 0, 9, 2}, {"b", 5, 11, 1, false, 5, 0, 1}};
    std::string text;
    {
        // The inner scope destroys the Output before text is compared, so the check does not
        // depend on when it passes its bytes on.
        Output o(&text);
        writeMap(entries, o);
    }
    EXPECT_EQ(text, "a\t10\t1\t6\t-\t0\t9\t2\nb\t5\t11\t1\t+\t5\t0\t1\n");
    std::vector<Entry> back;
    ASSERT_EQ(readBack(text, back), "");
    // Stops the test here if the count is wrong, because the lines below index back[0] and
    // back[1].
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "a");
    EXPECT_TRUE(back[0].turned);
    EXPECT_EQ(back[0].newStart, 6);
    EXPECT_EQ(back[1].forwardBp, 5);
    EXPECT_EQ(back[1].unit, 1);
}

TEST(OrientMap, Refusals) {
    const std::string shape =
        "not a spineOrient map line (name, length, original start, new start, strand, forward bp, reverse bp, unit)";
    struct {
        std::string map, err;
    } cases[] = {
        {"", "prog: m.tsv: no records (an empty map)\n"},
        {"a\t10\t1\t1\t+\t0\t0\n", "prog: m.tsv: line 1: " + shape + "\n"},
        {"a\t10\t1\t1\tx\t0\t0\t1\n", "prog: m.tsv: line 1: " + shape + "\n"},
        {"a\t0\t1\t1\t+\t0\t0\t1\n", "prog: m.tsv: line 1: " + shape + "\n"},  // a record of no bp
        {"\t10\t1\t1\t+\t0\t0\t1\n", "prog: m.tsv: line 1: " + shape + "\n"},
        {"a\t10\t1\t1\t+\t0\t0\t1\n\nb\t5\t12\t11\t+\t0\t0\t2\n",
         "prog: m.tsv: line 3: record 'b' starts at 12 in genome 2's file, not at 11 where the records before it "
         "end: not a map of one genome\n"},
        {"a\t10\t1\t6\t+\t0\t0\t1\nb\t5\t11\t2\t+\t0\t0\t2\n",
         "prog: m.tsv: line 2: record 'b' has new start 2, not 1 where the records placed before it end: not a map "
         "of one genome\n"},
        {"a\t10\t1\t1\t+\t0\t0\t1\na\t5\t11\t11\t+\t0\t0\t2\n",
         "prog: m.tsv: line 2: record name 'a' given twice (first at line 1)\n"},
    };
    for (const auto& c : cases) {
        std::vector<Entry> entries;
        EXPECT_EQ(readBack(c.map, entries), c.err) << c.map;
    }
}

TEST(OrientMap, SummaryAndSentence) {
    // The table holds records, turned and moved. In the last case a and b change places and only a
    // is turned, giving 2, 1, 2. Where b and c swap starts inside unit 2, the expected moved count
    // is 0. An unchanged genome has an empty sentence.
    struct {
        std::string map, table, sentence;
    } cases[] = {
        {"a\t10\t1\t1\t-\t0\t9\t1\n", "1\t1\t0", "genome 2 reverse-complemented"},
        {"a\t10\t1\t1\t+\t9\t0\t1\n", "1\t0\t0", ""},
        // b and c move together (one unit), a stays: two moved, one turned.
        {"a\t10\t1\t1\t+\t9\t0\t1\nb\t5\t11\t16\t-\t0\t5\t2\nc\t5\t16\t11\t-\t0\t5\t2\n", "3\t2\t0",
         "genome 2: 3 contigs, 2 turned against genome 1"},
        {"a\t10\t1\t11\t+\t9\t0\t2\nb\t10\t11\t1\t+\t9\t0\t1\n", "2\t0\t2",
         "genome 2: 2 contigs ordered against genome 1 (2 moved)"},
        {"a\t10\t1\t11\t-\t0\t9\t2\nb\t10\t11\t1\t+\t9\t0\t1\n", "2\t1\t2",
         "genome 2: 2 contigs ordered and turned against genome 1 (2 moved, 1 turned)"},
    };
    for (const auto& c : cases) {
        std::vector<Entry> entries;
        ASSERT_EQ(readBack(c.map, entries), "") << c.map;
        const Summary s = summarize(entries);
        std::string table;
        {
            Output o(&table);
            writeSummary(s, o);
        }
        EXPECT_EQ(table, "genome2_records\trecords_turned\trecords_moved\n" + c.table + "\n") << c.map;
        EXPECT_EQ(describe(s), c.sentence) << c.map;
    }
}

}  // namespace
