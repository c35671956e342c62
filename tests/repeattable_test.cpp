// The repeat table (common/repeattable): the reader's faults as a table of
// garbled lines, a table checked against other genomes, the copies along the
// records laid end to end (before and after spineOrient turned genome 2), and
// which backbone rows rest on repeat copies alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repeattable.hpp"

namespace {

using namespace spine;
using repeats::Table;

constexpr std::string_view kHeader = "genome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity\n";

// Genome 1: chr (10000 bp) and plasmid (2000 bp); genome 2: one record g2
// (9000 bp). Family 1 twice in each genome, family 2 once in each.
const std::string kRecords = "#record\t1\tchr\t10000\n#record\t1\tplasmid\t2000\n#record\t2\tg2\t9000\n";
// Kept in the form writeTable gives, down to identities of three decimals, since one test expects
// the same bytes back after reading and writing. It has 3 record lines, the header and 4 copies,
// so 8 lines in all.
const std::string kGood = kRecords + std::string(kHeader) +
                          "1\tchr\t1001\t2300\t+\t1\t2\t0.998\n"
                          "1\tplasmid\t101\t1400\t-\t1\t2\t0.998\n"
                          "2\tg2\t501\t1800\t+\t1\t2\t0.990\n"
                          "2\tg2\t7001\t8300\t-\t1\t2\t0.990\n";

// Gives the message the program would print, or an empty string if the table was accepted. As no
// expected message is empty, a garbled table that slips through fails its case.
std::string readError(const std::string& text) {
    Table t;
    repeats::Problem p;
    if (repeats::readTableText(text, t, p)) return "";
    std::string msg;
    {
        // The Output lives in a block of its own: msg is read only after it is gone, as nothing
        // here flushes it by hand.
        Output err(&msg);
        repeats::reportProblem(err, "prog", "t.tsv", p);
    }
    return msg;
}

TEST(RepeatTable, ReadsWhatItWrites) {
    Table t;
    repeats::Problem p;
    ASSERT_TRUE(repeats::readTableText(kGood, t, p)) << p.what;
    ASSERT_EQ(t.copies.size(), 4u);
    EXPECT_EQ(t.copies[1].record, "plasmid");
    EXPECT_TRUE(t.copies[1].reverse);
    // Identities are held as whole thousandths, so 0.990 becomes 990 and compares exactly.
    EXPECT_EQ(t.copies[2].identity, 990);
    EXPECT_EQ(t.copies[3].line, 8u);
    EXPECT_EQ(t.recordsOf(1).size(), 2u);
    std::string again;
    {
        Output out(&again);
        repeats::writeTable(t, out);
    }
    // Reading and writing must be exact inverses for a table in the written form, so that a table
    // can pass through a program without a changed byte.
    EXPECT_EQ(again, kGood);
    // Comments anywhere; an identity with fewer decimals.
    ASSERT_TRUE(repeats::readTableText("# made by hand\n" + kRecords + std::string(kHeader) + "# copies\n" +
                                           "1\tchr\t1\t300\t+\t3\t2\t0.9\n",
                                       t, p))
        << p.what;
    // The same Table was filled before. Had the reader added to it, copies[0] would still be the
    // 0.998 copy of kGood; 900 shows that a read starts afresh, and that 0.9 means the same as
    // 0.900.
    EXPECT_EQ(t.copies[0].identity, 900);
}

TEST(RepeatTable, RefusesGarbledTables) {
    const std::string h = kRecords + std::string(kHeader);
    // The whole message is compared, with the program, file, line and the offending value, so
    // changing a wording in the reader means changing it here too. Faults of the whole text, such
    // as a missing header, carry no line number.
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"a copy line of too few fields", h + "1\tchr\t1001\t2300\t+\t1\t2\n",
         "prog: t.tsv: line 5: expected 8 tab-separated fields, found 7\n"},
        {"a copy on a record of the other genome", h + "2\tchr\t1\t400\t+\t1\t2\t0.95\n",
         "prog: t.tsv: line 5: record 'chr' is not a record of genome 2 (no #record line names it)\n"},
        {"a copy on no record at all", h + "1\tchr2\t1\t400\t+\t1\t2\t0.95\n",
         "prog: t.tsv: line 5: record 'chr2' is not a record of genome 1 (no #record line names it)\n"},
        {"a copy past its record's end", h + "1\tplasmid\t1801\t2100\t+\t1\t2\t0.95\n",
         "prog: t.tsv: line 5: start and end must be whole numbers with 1 <= start <= end <= 2000 (the record's "
         "length)\n"},
        {"ends the wrong way round", h + "1\tchr\t400\t1\t+\t1\t2\t0.95\n",
         "prog: t.tsv: line 5: start and end must be whole numbers with 1 <= start <= end <= 10000 (the record's "
         "length)\n"},
        {"a strand that is neither", h + "1\tchr\t1\t400\t.\t1\t2\t0.95\n",
         "prog: t.tsv: line 5: the strand must be + or -, not '.'\n"},
        {"family 0", h + "1\tchr\t1\t400\t+\t0\t2\t0.95\n",
         "prog: t.tsv: line 5: the family must be a whole number from 1, not '0'\n"},
        {"a family of one copy", h + "1\tchr\t1\t400\t+\t1\t1\t0.95\n",
         "prog: t.tsv: line 5: copies must be a whole number from 2, not '1'\n"},
        {"an identity above 1", h + "1\tchr\t1\t400\t+\t1\t2\t1.5\n",
         "prog: t.tsv: line 5: the identity must be a number from 0 to 1 with at most three decimals, not '1.5'\n"},
        {"an identity of four decimals", h + "1\tchr\t1\t400\t+\t1\t2\t0.9975\n",
         "prog: t.tsv: line 5: the identity must be a number from 0 to 1 with at most three decimals, not "
         "'0.9975'\n"},
        {"a genome 3", h + "3\tchr\t1\t400\t+\t1\t2\t0.95\n",
         "prog: t.tsv: line 5: the genome must be 1 or 2, not '3'\n"},
        {"a record without its length", "#record\t1\tchr\n",
         "prog: t.tsv: line 1: expected #record, the genome (1 or 2), the record's name and its length\n"},
        {"a record of length 0", "#record\t1\tchr\t0\n",
         "prog: t.tsv: line 1: the record's length must be a whole number of bp from 1, not '0'\n"},
        {"a record listed twice", "#record\t1\tchr\t10\n#record\t1\tchr\t10\n",
         "prog: t.tsv: line 2: record 'chr' of genome 1 listed twice\n"},
        {"a record after the header", h + "#record\t2\tg3\t100\n",
         "prog: t.tsv: line 5: a #record line after the header line\n"},
        {"no genome 2", "#record\t1\tchr\t10000\n" + std::string(kHeader),
         "prog: t.tsv: line 2: no #record lines of genome 2 before the header line\n"},
        {"another header: a backbone given for a table",
         kRecords + "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n",
         "prog: t.tsv: line 4: not a repeat table (spineAlign's): expected the header line "
         "'genome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity' after the #record lines\n"},
        {"no header line", kRecords, "prog: t.tsv: not a repeat table (spineAlign's): no header line\n"},
        {"an empty file", "", "prog: t.tsv: not a repeat table (spineAlign's): no header line\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(readError(c.text), c.message) << c.name;
}

TEST(RepeatTable, CannotBeOpened) {
    Table t;
    repeats::Problem p;
    ASSERT_FALSE(repeats::readTableFile("/nonexistent/t.tsv", t, p));
    std::string msg;
    {
        Output err(&msg);
        repeats::reportProblem(err, "prog", "/nonexistent/t.tsv", p);
    }
    // rfind with position 0 matches only at the start, so this is a test for a prefix. The rest is
    // the system's reason for the failure and is left open.
    EXPECT_EQ(msg.rfind("prog: cannot open /nonexistent/t.tsv: ", 0), 0u) << msg;
}

TEST(RepeatTable, TableOfAnotherGenome) {
    Table t;
    repeats::Problem p;
    ASSERT_TRUE(repeats::readTableText(kGood, t, p));
    using R = repeats::RecordInfo;
    // Records have to agree in number, order, name and length. Order matters because positions are
    // counted along the records laid end to end: swapping chr and plasmid would shift every
    // position though the sum of 12000 bp stays the same.
    const struct {
        const char* name;
        int genome;
        std::vector<R> records;
        std::string message;  // empty: the table's genome
    } cases[] = {
        {"the same records", 1, {{1, "chr", 10000}, {1, "plasmid", 2000}}, ""},
        {"one record fewer", 1, {{1, "chr", 10000}},
         "is a repeat table of another genome 1: it lists 2 records, the genome has 1"},
        {"another name", 2, {{2, "g2.1", 9000}},
         "is a repeat table of another genome 2: its record 1 is 'g2' of 9000 bp, the genome's is 'g2.1' of 9000 bp"},
        {"another length", 2, {{2, "g2", 9001}},
         "is a repeat table of another genome 2: its record 1 is 'g2' of 9000 bp, the genome's is 'g2' of 9001 bp"},
        {"records in another order", 1, {{1, "plasmid", 2000}, {1, "chr", 10000}},
         "is a repeat table of another genome 1: its record 1 is 'chr' of 10000 bp, the genome's is 'plasmid' of "
         "2000 bp"},
    };
    for (const auto& c : cases) EXPECT_EQ(repeats::checkRecords(t, c.genome, c.records), c.message) << c.name;

    // Genome 1 known only by the largest position a file reaches, or by a
    // length.
    EXPECT_EQ(repeats::checkReach(t, 1, 12000, "the backbone"), "");
    // The records hold 10000 + 2000 = 12000 bp. A reach of 12000 is just possible and 12001 is
    // not. A smaller reach proves nothing, since a file need not touch the end of the genome.
    EXPECT_EQ(repeats::checkReach(t, 1, 12001, "the backbone"),
              "is a repeat table of another genome 1: its records hold 12000 bp, the backbone reaches position 12001");
    EXPECT_EQ(repeats::checkLength(t, 2, 9000, "--length2"), "");
    // A length, unlike a reach, must match exactly, so 8999 is refused although it would fit
    // inside the 9000 bp.
    EXPECT_EQ(repeats::checkLength(t, 2, 8999, "--length2"),
              "is a repeat table of another genome 2: its records hold 9000 bp, --length2 is 8999");
}

TEST(RepeatTable, MaskAlongTheRecordsLaidEndToEnd) {
    // Genome 1: chr 1001-2300 and 2101-2600 (overlapping), plasmid 101-1400
    // and 1600-1900 (10101-11400 and 11600-11900 end to end).
    Table t;
    repeats::Problem p;
    ASSERT_TRUE(repeats::readTableText(kRecords + std::string(kHeader) +
                                           "1\tchr\t1001\t2300\t+\t1\t2\t0.998\n"
                                           "1\tchr\t2101\t2600\t+\t2\t2\t0.950\n"
                                           "1\tplasmid\t101\t1400\t-\t1\t2\t0.998\n"
                                           "1\tplasmid\t1600\t1900\t+\t2\t2\t0.950\n",
                                       t, p))
        << p.what;
    // The mask merges nothing across records: plasmid positions are moved up by chr's 10000, so
    // its copy 101-1400 stands at 10101-11400.
    const repeats::Mask m(t, 1);
    EXPECT_EQ(m.length(), 12000);
    // Ranges are inclusive and may be given either way round. 2600 down to 1001 covers copies of
    // 1300 and 500 bp that share 2101-2300, so 1300 + 500 - 200 = 1600. From 2500 to 10200 there
    // are 101 bases up to 2600 and 100 from 10101, together 201. The whole genome gives 1600 +
    // 1300 + 301 = 3201.
    const struct {
        std::int64_t from, to, bp;
    } bp[] = {
        {1, 1000, 0},       {1, 1001, 1},     {2600, 1001, 1600},  // overlapping copies count once
        {2500, 10200, 201}, {1, 12000, 3201}, {11400, 11401, 1},
    };
    for (const auto& c : bp) EXPECT_EQ(m.repeatBp(c.from, c.to), c.bp) << c.from << ".." << c.to;
    // The slack is the largest distance from the position to the nearest end of a copy, inclusive:
    // 900 lies 101 before 1001, so 101 finds the copy and 100 does not. 2700 is 100 past the
    // second copy's end at 2600 but 400 past the first one's, so the second is found. 11500 lies
    // 100 from both 11400 and 11600.
    const struct {
        std::int64_t p, slack;
        std::int64_t from;  // of the copy found; 0: none
    } near[] = {
        {1500, 0, 1001},     {2200, 0, 1001},  // in two copies: the one that starts first
        {900, 101, 1001},    {900, 100, 0},       {2700, 100, 2101}, {10000, 101, 10101},
        {11499, 100, 10101}, {11501, 100, 11600}, {11500, 99, 0},
        {11500, 100, 10101},  // as near to both: the one before
    };
    for (const auto& c : near) {
        // near gives a null pointer when no copy is close enough. Positions start at 1, so 0 can
        // stand for that in the table.
        const repeats::Mask::Span* s = m.near(c.p, c.slack);
        EXPECT_EQ(s ? s->from : 0, c.from) << c.p << " within " << c.slack;
    }
    // A row's unique bases: the fewer of its two genomes'.
    const repeats::Mask m2(t, 2);
    // Genome 1's 901-2000 has 1100 bases, 1000 of them in the copy from 1001, which leaves 100.
    // This table lists no copy in genome 2, so all 1100 bases there are unique, and the smaller
    // number, 100, counts. The minus signs of the other strand do not change the count.
    EXPECT_EQ(repeats::uniqueBp(m, m2, 901, 2000, -101, -1200), 100);
    EXPECT_EQ(repeats::uniqueBp(m, m2, 1, 500, 1, 400), 400);
}

TEST(RepeatTable, GenomeTwoAsSpineOrientLaidItOut) {
    // Genome 2 of two records, b turned and placed first.
    Table t;
    repeats::Problem p;
    ASSERT_TRUE(repeats::readTableText("#record\t1\tchr\t5000\n#record\t2\ta\t1000\n#record\t2\tb\t2000\n" +
                                           std::string(kHeader) +
                                           "1\tchr\t11\t400\t+\t1\t2\t0.990\n"
                                           "2\ta\t101\t500\t+\t1\t2\t0.990\n"
                                           "2\tb\t1501\t1900\t+\t1\t2\t0.990\n",
                                       t, p))
        << p.what;
    // The entries stand in input order. Record a starts at 1 of the input and goes to 2001; b
    // starts at 1001, goes to 1 and is turned.
    const orientmap::Entry map[] = {{"a", 1000, 1, 2001, false, 400, 0, 2}, {"b", 2000, 1001, 1, true, 0, 400, 1}};
    const Table o = repeats::orientedAs(t, map);
    ASSERT_EQ(o.records.size(), 3u);
    EXPECT_EQ(o.records[1].name, "b");
    EXPECT_EQ(o.records[2].name, "a");
    ASSERT_EQ(o.copies.size(), 3u);
    // Genome 1 was not rearranged, so its copy passes through and still comes first.
    EXPECT_EQ(o.copies[0].record, "chr");
    // b's 1501-1900 reads 101-500 turned, and comes first.
    EXPECT_EQ(o.copies[1].record, "b");
    // In a turned record of 2000 bp, position p becomes 2000 - p + 1: the old end 1900 becomes the
    // start 101, and the old start 1501 the end 500. The ends swap roles, so start stays below
    // end, and the strand flips from + to -.
    EXPECT_EQ(o.copies[1].start, 101);
    EXPECT_EQ(o.copies[1].end, 500);
    EXPECT_TRUE(o.copies[1].reverse);
    // Starts are counted within the record, so a's copy keeps 101 and its strand although the
    // record moved. The move shows only in the mask below, where b's 2000 bp come first and the
    // copy stands at 2101.
    EXPECT_EQ(o.copies[2].start, 101);
    EXPECT_FALSE(o.copies[2].reverse);
    const repeats::Mask m(o, 2);
    ASSERT_EQ(m.spans().size(), 2u);
    EXPECT_EQ(m.spans()[0].from, 101);
    EXPECT_EQ(m.spans()[1].from, 2101);
    // Where orientedPosition takes the copies' ends.
    EXPECT_EQ(orientmap::orientedPosition(map, 1000 + 1900), 101);
    EXPECT_EQ(orientmap::orientedPosition(map, 101), 2101);
}

TEST(RepeatTable, RowsOnRepeatsAlone) {
    // Genome 1 (one record of 100 kb): copies of one family at 10001-11000
    // and 50001-51000. Genome 2 (100 kb): copies at 20001-21000 and
    // 70001-71000.
    Table t;
    repeats::Problem p;
    ASSERT_TRUE(repeats::readTableText("#record\t1\tg1\t100000\n#record\t2\tg2\t100000\n" + std::string(kHeader) +
                                           "1\tg1\t10001\t11000\t+\t1\t2\t0.980\n"
                                           "1\tg1\t50001\t51000\t+\t1\t2\t0.980\n"
                                           "2\tg2\t20001\t21000\t+\t1\t2\t0.980\n"
                                           "2\tg2\t70001\t71000\t+\t1\t2\t0.980\n",
                                       t, p))
        << p.what;
    const repeats::Mask m1(t, 1), m2(t, 2);
    using Row = backbone::Row;
    // marked holds one flag per row in the order given, 1 for a row that rests on repeats alone. A
    // row's sign on genome 1 tells the strand. Neighbouring rows form a run when both genomes
    // continue in the same direction, and the unique bases of a run are summed.
    const struct {
        const char* name;
        std::vector<Row> rows;
        std::vector<int> marked;
    } cases[] = {
        {"a copy between its anchored flanks stays",
         {{5001, 10000, 15001, 20000}, {10001, 11000, 20001, 21000}, {11001, 15000, 21001, 25000}}, {0, 0, 0}},
        {"a copy paired with the other genome's far copy goes",
         {{5001, 10000, 15001, 20000}, {10001, 11000, 70001, 71000}, {11001, 15000, 21001, 25000}}, {0, 1, 0}},
        {"a copy on its own, its flanks not aligned, goes", {{10001, 11000, 20001, 21000}}, {1}},
        {"a reverse run: genome 2 read backwards", {{-5001, -10000, 21001, 26000}, {-10001, -11000, 20001, 21000}},
         {0, 0}},
        {"genome 2 read backwards on the forward strand is no run",
         {{5001, 10000, 21001, 26000}, {10001, 11000, 20001, 21000}}, {0, 1}},
        {"the copy at its site, but turned the other way, goes",
         {{5001, 10000, 15001, 20000}, {-10001, -11000, 20001, 21000}, {11001, 15000, 21001, 25000}}, {0, 1, 0}},
        {"a row with a missing end is never marked", {{10001, 11000, 0, 0}, {0, 0, 20001, 21000}}, {0, 0}},
        {"flanks more than 5 kb away fix nothing",
         {{1, 4999, 10001, 14999}, {10001, 11000, 20001, 21000}}, {0, 1}},
        {"flanks 5 kb away do",
         {{1, 5000, 10001, 15000}, {10001, 11000, 20001, 21000}}, {0, 0}},
        {"a run's unique bases add up: 100 + 100 bp outside copies is enough",
         {{9901, 10500, 19901, 20500}, {10501, 11100, 20501, 21100}}, {0, 0}},
        {"99 + 100 bp is not", {{9902, 10500, 19902, 20500}, {10501, 11100, 20501, 21100}}, {1, 1}},
        {"the fewer unique bases of the two genomes count: a copy of genome 1 on unique genome 2",
         {{50001, 51000, 40001, 41000}}, {1}},
        {"a short row that touches no copy is no matter of repeats", {{30001, 30050, 30001, 30050}}, {0}},
        {"rows in any order", {{11001, 15000, 21001, 25000}, {10001, 11000, 20001, 21000}, {5001, 10000, 15001, 20000}},
         {0, 0, 0}},
    };
    // The limits these cases pin down: 200 unique bases per run are enough (9901-10000 and
    // 11001-11100 give 100 + 100) and 199 are not. A flank ending at 5000 leaves 5000 bases before
    // the copy at 10001 and still joins the run; one ending at 4999 leaves 5001 and does not.
    for (const auto& c : cases) {
        const std::vector<char> got = repeats::rowsOnRepeatsAlone(c.rows, m1, m2);
        // The sizes are compared first and with ASSERT, since the loop indexes both vectors by the
        // same i.
        ASSERT_EQ(got.size(), c.marked.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.marked[i]) << c.name << ", row " << i + 1;
    }
}

}  // namespace
