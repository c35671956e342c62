// spineOrient: units, turns, order, moved coordinates, the map and bad input,
// as tables of small cases; the round trip through the map on random inputs;
// genomes are read by common/genome (tests/genome_test.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>
#include <zlib.h>

#include "capture.hpp"
#include "orient.hpp"
#include "orient_check.hpp"

namespace {

using spine::orient::Options;
using spine::testing::capture;

constexpr std::string_view kHeader = "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n";

// Holds all that one run leaves behind: the exit status, the two text streams and the map. The map
// is captured apart from the main output, so a test can tell which of the two was written to when
// a run fails.
struct Result {
    int status = 0;
    std::string out, err, map;
};

// Runs the program's core on bytes in memory, so no files are needed. Leaving repeats empty runs
// it without a repeat table, which is a different rule set: see the plain run in
// RowsOnRepeatCopiesAlone.
Result orientBytes(std::string_view backbone, std::string_view index, bool flipOnly = false,
                   std::string_view repeats = {}) {
    Result r;
    Options opt;
    opt.flipOnly = flipOnly;
    // Declared outside the block below because the captured status and texts are read after the
    // map writer is gone.
    spine::testing::Captured c;
    {
        // The writer points at r.map and ends with this block, before r is returned. Anything it
        // still writes on destruction therefore lands in r.map while r is the local object.
        spine::Output map(&r.map);
        c = capture([&](spine::Output& o, spine::Output& e) {
            return spine::orient::runOnBytes(backbone, index, opt, o, &map, e, repeats);
        });
    }
    r.status = c.status;
    r.out = c.out;
    r.err = c.err;
    return r;
}

// One successful run: the input, the switch and the exact bytes expected back. The name goes into
// the failure trace.
struct Case {
    const char* name;
    std::string index, backbone;
    bool flipOnly;
    // Map columns are record name, length, old start, new start, strand, forward bp, reverse bp
    // and unit. Records that move together share the last number, and units are numbered in their
    // new order, so with a\t300\t1\t301\t+\t200\t0\t2 record a belongs to the second unit.
    std::string out, map;
};

// Three contigs c0 (100 bp, 1..100), c1 (50 bp, 101..150), c2 (30 bp, 151..180).
const std::string kThree = "c0\t100\nc1\t50\nc2\t30\n";

// In a turned record of 1000 bp, position p becomes 1001 - p and the segment's sign flips:
// 900..990 is written -11 -101, smaller position first. Moves add the new start: in the
// three-contig case c2 takes 1..30, so turned c0 starts at 31 and its base 100 lands there, its
// base 90 at 41. Clipping shortens only the genome-2 ends: 251..330 keeps 251..300, while the
// genome-1 text stays 1000 1079.
const Case kCases[] = {
    {"one record turned when most of it aligns reversed", "chr\t1000\n",
     std::string(kHeader) + "-10\t-100\t900\t990\n30\t40\t10\t20\n", false,
     std::string(kHeader) + "-10\t-100\t-11\t-101\n30\t40\t-981\t-991\n", "chr\t1000\t1\t1\t-\t11\t91\t1\n"},
    {"equal votes keep the strand", "chr\t1000\n", "-10\t-20\t900\t910\n30\t40\t10\t20\n", false,
     "-10\t-20\t900\t910\n30\t40\t10\t20\n", "chr\t1000\t1\t1\t+\t11\t11\t1\n"},
    {"contigs ordered along genome 1 and turned; a genome-2-only row is cut at unit ends", kThree,
     "500\t549\t101\t150\n100\t129\t151\t180\n0\t0\t90\t110\n-300\t-399\t1\t100\n77\t88\t0\t0\n", false,
     "500\t549\t131\t180\n100\t129\t1\t30\n0\t0\t-31\t-41\n0\t0\t131\t140\n-300\t-399\t-31\t-130\n77\t88\t0\t0\n",
     "c0\t100\t1\t31\t-\t0\t100\t2\nc1\t50\t101\t131\t+\t50\t0\t3\nc2\t30\t151\t1\t+\t30\t0\t1\n"},
    {"--flip-only turns in place", kThree, "500\t549\t101\t150\n100\t129\t151\t180\n-300\t-399\t1\t100\n", true,
     "500\t549\t101\t150\n100\t129\t151\t180\n-300\t-399\t-1\t-100\n",
     "c0\t100\t1\t1\t-\t0\t100\t1\nc1\t50\t101\t101\t+\t50\t0\t2\nc2\t30\t151\t151\t+\t30\t0\t3\n"},
    {"a segment 100 bp and more into each of two records joins them into one unit", "a\t300\nb\t300\nc\t300\n",
     "1000\t1399\t101\t500\n500\t799\t601\t900\n", false, "1000\t1399\t401\t800\n500\t799\t1\t300\n",
     "a\t300\t1\t301\t+\t200\t0\t2\nb\t300\t301\t601\t+\t200\t0\t2\nc\t300\t601\t1\t+\t300\t0\t1\n"},
    {"a segment 1 bp past a record's end is clipped there and joins nothing", "a\t300\nb\t300\nc\t300\n",
     "1000\t1199\t101\t301\n5000\t5199\t401\t600\n3000\t3299\t601\t900\n", false,
     "1000\t1199\t101\t300\n5000\t5199\t701\t900\n3000\t3299\t301\t600\n",
     "a\t300\t1\t1\t+\t200\t0\t1\nb\t300\t301\t601\t+\t200\t0\t3\nc\t300\t601\t301\t+\t300\t0\t2\n"},
    {"of two short parts the shorter is clipped; each record turns on its own", "a\t300\nb\t300\n",
     "1000\t1079\t251\t330\n-200\t-299\t301\t400\n", false, "1000\t1079\t551\t600\n-200\t-299\t-201\t-300\n",
     "a\t300\t1\t301\t+\t50\t0\t2\nb\t300\t301\t1\t-\t0\t100\t1\n"},
    {"a genome-2-only row across records joins nothing", "c0\t100\nc1\t50\n",
     "0\t0\t90\t110\n-5\t-14\t1\t10\n", false, "0\t0\t-1\t-11\n0\t0\t101\t110\n-5\t-14\t-91\t-100\n",
     "c0\t100\t1\t1\t-\t0\t10\t1\nc1\t50\t101\t101\t+\t0\t0\t2\n"},
    {"ties keep the original order; records without rows go last", "z\t20\nc0\t100\nc1\t50\n",
     "100\t109\t131\t140\n100\t109\t31\t40\n", false, "100\t109\t111\t120\n100\t109\t11\t20\n",
     "z\t20\t1\t151\t+\t0\t0\t3\nc0\t100\t21\t1\t+\t10\t0\t1\nc1\t50\t121\t101\t+\t10\t0\t2\n"},
    {"a contig is placed where half of its aligned bp is reached", "a\t200\nb\t60\n",
     "10\t14\t1\t5\n1000\t1099\t6\t105\n5000\t5009\t106\t115\n900\t949\t201\t250\n", false,
     "10\t14\t61\t65\n1000\t1099\t66\t165\n5000\t5009\t166\t175\n900\t949\t1\t50\n",
     "a\t200\t1\t61\t+\t115\t0\t2\nb\t60\t201\t1\t+\t50\t0\t1\n"},
    {"negative genome-2 ends count against a negative genome 1", "chr\t100\n", "-1\t-10\t-1\t-10\n", false,
     "-1\t-10\t-1\t-10\n", "chr\t100\t1\t1\t+\t10\t0\t1\n"},
    {"genome-1 text, 0 0 rows and the header are copied as they are", "chr\t100\n",
     std::string(kHeader) + "+7\t0012\t1\t10\r\n\n0\t0\t0\t0\n+0\t-0\t5\t6\n", false,
     std::string(kHeader) + "+7\t0012\t1\t10\n0\t0\t0\t0\n+0\t-0\t5\t6\n", "chr\t100\t1\t1\t+\t10\t0\t1\n"},
    {"one record is never moved", "chr\t100\n", "900\t909\t50\t59\n", false, "900\t909\t50\t59\n",
     "chr\t100\t1\t1\t+\t10\t0\t1\n"},
};

// Compares the whole output and map byte for byte, so a change of column, spacing or row order
// shows up here, not only a wrong coordinate.
TEST(SpineOrient, Rules) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Result r = orientBytes(c.backbone, c.index, c.flipOnly);
        EXPECT_EQ(r.status, 0);
        // A successful run must also be silent: even a harmless notice on the error stream fails
        // the case.
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.map, c.map);
        // Checks the result a second way, from the backbone, output and map alone, without the
        // expected strings. An empty string means it found no disagreement. It also catches a case
        // whose expected texts were written down wrongly but match the program.
        EXPECT_EQ(spine::testing::checkOriented(c.backbone, r.out, r.map), "");
    }
}

// One refused run. The err text is complete, with program name, input name and line number, so
// rewording a message means changing it here too.
struct BadCase {
    const char* name;
    std::string index, backbone, err;
};

const BadCase kBad[] = {
    {"genome-2 end beyond the genome", "c\t100\n", std::string(kHeader) + "\n1\t10\t95\t101\n",
     "spineOrient: backbone: line 3: genome-2 end 101 lies beyond the end of genome 2 (100 bp in genome.fai): the "
     "backbone and the genome do not belong together\n"},
    {"reversed end beyond the genome", "c\t100\n", "1\t10\t-95\t-180\n",
     "spineOrient: backbone: line 1: genome-2 end -180 lies beyond the end of genome 2 (100 bp in genome.fai): the "
     "backbone and the genome do not belong together\n"},
    {"three fields", "c\t100\n", "1\t2\t3\n",
     "spineOrient: backbone: line 1: expected 4 tab-separated fields (two genome-1 ends, two genome-2 ends), found "
     "3\n"},
    {"five fields", "c\t100\n", "1\t2\t3\t4\t\n",
     "spineOrient: backbone: line 1: expected 4 tab-separated fields (two genome-1 ends, two genome-2 ends), found "
     "5\n"},
    {"not a number", "c\t100\n", "1\tx\t3\t4\n",
     "spineOrient: backbone: line 1: field 2, the genome-1 right end, is not a whole number\n"},
    {"empty field", "c\t100\n", "1\t2\t\t4\n",
     "spineOrient: backbone: line 1: field 3, the genome-2 left end, is not a whole number\n"},
    {"beyond int64", "c\t100\n", "1\t2\t3\t99999999999999999999\n",
     "spineOrient: backbone: line 1: genome-2 end 9223372036854775807 lies beyond the end of genome 2 (100 bp in "
     "genome.fai): the backbone and the genome do not belong together\n"},
    {"a sign and nothing else", "c\t100\n", "1\t2\t+\t4\n",
     "spineOrient: backbone: line 1: field 3, the genome-2 left end, is not a whole number\n"},
    {"ends of two signs", "c\t100\n", "1\t2\t-3\t4\n",
     "spineOrient: backbone: line 1: genome-2 ends -3 and 4 are not a segment (two non-zero ends of one sign, or 0 "
     "and 0)\n"},
    {"genome-1 ends of two signs", "c\t100\n", "-5\t10\t1\t10\n",
     "spineOrient: backbone: line 1: genome-1 ends -5 and 10 are not a segment (two non-zero ends of one sign, or 0 "
     "and 0)\n"},
    {"one zero genome-1 end", "c\t100\n", "0\t5\t1\t10\n",
     "spineOrient: backbone: line 1: genome-1 ends 0 and 5 are not a segment (two non-zero ends of one sign, or 0 "
     "and 0)\n"},
    {"one zero end", "c\t100\n", "1\t2\t0\t4\n",
     "spineOrient: backbone: line 1: genome-2 ends 0 and 4 are not a segment (two non-zero ends of one sign, or 0 "
     "and 0)\n"},
    {"empty genome", "", "1\t2\t3\t4\n", "spineOrient: genome.fai: empty file (no sequence records)\n"},
    // A record of no bases is refused by every program that reads genomes (the
    // map would hold a line spineExport could not place).
    {"a record without bases", "a\t10\ne\t0\nb\t10\n", "50\t59\t1\t10\n",
     "spineOrient: genome.fai: line 2: record 'e' has no sequence\n"},
    {"name given twice", "a\t10\nb\t5\n\na\t7\n", "1\t2\t3\t4\n",
     "spineOrient: genome.fai: line 4: record name 'a' given twice (first at line 1)\n"},
    {"length not a number", "a\t5\nb\tten\n", "",
     "spineOrient: genome.fai: line 2: not a FASTA index line (a record name, a tab and its length in bp)\n"},
    {"negative length", "a\t-1\n", "",
     "spineOrient: genome.fai: line 1: not a FASTA index line (a record name, a tab and its length in bp)\n"},
    {"index line without a length", "a\t5\nb\n", "",
     "spineOrient: genome.fai: line 2: not a FASTA index line (a record name, a tab and its length in bp)\n"},
    {"too long in all", "a\t1152921504606846976\nb\t1\n", "",
     "spineOrient: genome.fai: line 2: the records add up to more than 1152921504606846976 bp\n"},
};

TEST(SpineOrient, BadInputFailsWithNothingWritten) {
    for (const BadCase& c : kBad) {
        SCOPED_TRACE(c.name);
        const Result r = orientBytes(c.backbone, c.index);
        // Output and map must both be empty, so a bad row late in the input may not leave the
        // earlier rows already written.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.map, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// With a repeat table: genome 1 one record of 20 kb with copies of one
// insertion sequence at 5001-6300 and 14001-15300; genome 2 as each case has
// it, with copies at 5001-6300 and 14001-15300 of its records laid end to end.
std::string repeatTable(const std::string& records2) {
    std::string t = "#record\t1\tchr\t20000\n";
    std::int64_t at = 0;
    std::vector<std::pair<std::string, std::int64_t>> starts;
    // Each line of records2 needs a tab and a closing line feed, since both searches are used
    // unchecked and the next line is taken to start at end + 1.
    for (std::size_t i = 0; i < records2.size();) {
        const std::size_t tab = records2.find('\t', i), end = records2.find('\n', i);
        const std::string name = records2.substr(i, tab - i);
        const std::int64_t len = std::stoll(records2.substr(tab + 1, end - tab - 1));
        t += "#record\t2\t" + name + "\t" + std::to_string(len) + "\n";
        // Stores the number of bases before the record, so its first base is position at + 1 of
        // the records laid end to end. This must come before len is added.
        starts.emplace_back(name, at);
        at += len;
        i = end + 1;
    }
    t += "genome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity\n"
         "1\tchr\t5001\t6300\t+\t1\t2\t0.980\n1\tchr\t14001\t15300\t+\t1\t2\t0.980\n";
    // Scans the records from the last back and takes the first whose offset lies below the copy's
    // start. For the draft the offsets are 0, 5000 and 6300: 5001 falls to b as its bases 1..1300,
    // and 14001 to c as 7701..9000. The test is strict because an offset equal to the position
    // means that base still belongs to the record before.
    for (std::int64_t from : {5001, 14001})
        for (std::size_t r = starts.size(); r-- > 0;)
            if (starts[r].second < from) {
                // A copy is 1300 bp, hence + 1299 for its inclusive end. The end is not compared
                // with the record's length, so records2 must not split a copy between two records.
                t += "2\t" + starts[r].first + "\t" + std::to_string(from - starts[r].second) + "\t" +
                     std::to_string(from - starts[r].second + 1299) + "\t+\t1\t2\t0.980\n";
                break;
            }
    return t;
}

TEST(SpineOrient, RowsOnRepeatCopiesAlone) {
    const std::string one = "g2\t20000\n";
    // A draft: a (5000 bp), b (1300 bp, one copy and nothing else), c.
    const std::string draft = "a\t5000\nb\t1300\nc\t13700\n";
    // The forward count shows which rows were used. In the first case all four count, 5000 + 1300
    // + 7700 + 1300 = 15300. In the second the two crossed copy rows are gone, leaving 5000 + 7700
    // + 4700 = 17400, while the genome-1-only row stays although it lies on a copy. In the third,
    // contig b loses its only row, so it has no votes, keeps its strand and goes last, at 5000 +
    // 13700 + 1 = 18701.
    const struct {
        const char* name;
        std::string index, backbone, out, map;
    } cases[] = {
        {"copies between their anchored flanks stay", one,
         "1\t5000\t1\t5000\n5001\t6300\t5001\t6300\n6301\t14000\t6301\t14000\n14001\t15300\t14001\t15300\n",
         "1\t5000\t1\t5000\n5001\t6300\t5001\t6300\n6301\t14000\t6301\t14000\n14001\t15300\t14001\t15300\n",
         "g2\t20000\t1\t1\t+\t15300\t0\t1\n"},
        {"copies paired with each other's partner are left out", one,
         std::string(kHeader) +
             "1\t5000\t1\t5000\n5001\t6300\t14001\t15300\n6301\t14000\t6301\t14000\n14001\t15300\t5001\t6300\n"
             "15301\t20000\t15301\t20000\n15001\t15100\t0\t0\n",
         std::string(kHeader) + "1\t5000\t1\t5000\n6301\t14000\t6301\t14000\n15301\t20000\t15301\t20000\n"
                                "15001\t15100\t0\t0\n",
         "g2\t20000\t1\t1\t+\t17400\t0\t1\n"},
        {"a contig that is one copy neither turns nor moves on its row", draft,
         "1\t5000\t1\t5000\n-14001\t-15300\t5001\t6300\n6301\t20000\t6301\t20000\n",
         "1\t5000\t1\t5000\n6301\t20000\t5001\t18700\n",
         "a\t5000\t1\t1\t+\t5000\t0\t1\nb\t1300\t5001\t18701\t+\t0\t0\t3\nc\t13700\t6301\t5001\t+\t13700\t0\t2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is built from the same index, so record names, lengths and order agree with
        // genome 2; tables that disagree are refused, as tested below.
        const Result r = orientBytes(c.backbone, c.index, false, repeatTable(c.index));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.map, c.map);
    }
    // Without the table the copy's row turns contig b and places it by
    // genome-1 position 14001.
    const Result plain = orientBytes(cases[2].backbone, draft);
    // Contig b ends at 18701 with or without the table, here because its row lies past the middle
    // of c's. Strand and votes are what tell the two runs apart. The call relies on the draft
    // being the third entry of cases.
    EXPECT_EQ(plain.map,
              "a\t5000\t1\t1\t+\t5000\t0\t1\nb\t1300\t5001\t18701\t-\t0\t1300\t3\nc\t13700\t6301\t5001\t+\t13700\t0\t2\n");

    // A backbone that is valid by itself, so that the failures below come from the table or from
    // its mismatch with the input.
    const std::string rows = "1\t5000\t1\t5000\n";
    const struct {
        const char* name;
        std::string index, backbone, table, err;
    } bad[] = {
        {"a garbled line", one, rows, repeatTable(one) + "1\tchr\t7001\n",
         "spineOrient: repeats.tsv: line 8: expected 8 tab-separated fields, found 3\n"},
        {"a table of another genome 2", one, rows, repeatTable("g2\t20001\n"),
         "spineOrient: repeats.tsv: is a repeat table of another genome 2: its record 1 is 'g2' of 20001 bp, the "
         "genome's is 'g2' of 20000 bp\n"},
        {"a table of a draft's records in another order", draft, rows, repeatTable("b\t1300\na\t5000\nc\t13700\n"),
         "spineOrient: repeats.tsv: is a repeat table of another genome 2: its record 1 is 'b' of 1300 bp, the "
         "genome's is 'a' of 5000 bp\n"},
        {"a backbone that reaches past genome 1 of the table", one, rows + "-19000\t-20001\t6001\t7000\n",
         repeatTable(one),
         "spineOrient: repeats.tsv: is a repeat table of another genome 1: its records hold 20000 bp, the backbone "
         "reaches position 20001\n"},
        {"a backbone given for a table", one, rows, std::string(kHeader),
         "spineOrient: repeats.tsv: line 1: not a repeat table (spineAlign's): expected the header line "
         "'genome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity' after the #record lines\n"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        const Result r = orientBytes(c.backbone, c.index, false, c.table);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.map, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// Random genomes and backbones: every output row goes back through the map to
// its input row, and the votes decide the strand of every unit.
TEST(SpineOrient, RoundTripThroughTheMap) {
    // The fixed seed makes a failure repeatable. Adding, removing or reordering a draw changes
    // every case after it.
    std::mt19937_64 rng(20261216);
    for (int iter = 0; iter < 3000; ++iter) {
        const int nrec = 1 + static_cast<int>(rng() % 7);
        std::string index;
        std::int64_t total = 0;
        for (int r = 0; r < nrec; ++r) {
            // From 1, because a record without bases is refused. Up to 200, so segments can reach
            // 100 bp into two records and join them, or fall short and be clipped.
            const std::int64_t len = 1 + static_cast<std::int64_t>(rng() % 200);
            index += "r" + std::to_string(r) + "\t" + std::to_string(len) + "\n";
            total += len;
        }
        std::string bb(kHeader);
        // May be 0, which leaves a backbone of just the header.
        const int rows = static_cast<int>(rng() % 12);
        for (int i = 0; total > 0 && i < rows; ++i) {
            std::int64_t a = 1 + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(total));
            std::int64_t b = 1 + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(total));
            // Ends are written smaller first and lie in 1..total, so no row is refused as reaching
            // beyond the genome.
            if (a > b) std::swap(a, b);
            const std::int64_t g1 = 1 + static_cast<std::int64_t>(rng() % 5000);
            const int kind = static_cast<int>(rng() % 6);
            const char* s1 = rng() % 2 ? "-" : "";
            // The same sign goes before both ends, as ends of two signs are not a segment. Both
            // signs are drawn whatever the kind, so each row uses the same number of draws.
            const char* s2 = rng() % 4 == 0 ? "-" : "";
            const std::string g2 = std::string(s2) + std::to_string(a) + "\t" + s2 + std::to_string(b);
            // One row in six on average is genome-2-only and one in six genome-1-only; the rest
            // align equal lengths, for instance 5..14 with g1 = 100 gives 100..109. Neither
            // one-sided kind may add to the votes.
            if (kind == 0) bb += "0\t0\t" + g2 + "\n";
            else if (kind == 1) bb += std::to_string(g1) + "\t" + std::to_string(g1 + 9) + "\t0\t0\n";
            else bb += s1 + std::to_string(g1) + "\t" + s1 + std::to_string(g1 + b - a) + "\t" + g2 + "\n";
        }
        const bool flip = rng() % 3 == 0;
        const Result r = orientBytes(bb, index, flip);
        // A fatal check, as the map of a failed run is not worth parsing. It ends the whole test
        // and prints the input that caused it.
        ASSERT_EQ(r.status, 0) << r.err << index << bb;
        ASSERT_EQ(spine::testing::checkOriented(bb, r.out, r.map), "") << index << bb << "---\n" << r.out << r.map;
        // The strand of each unit follows its votes; with --flip-only no record moves.
        std::vector<spine::testing::MapLine> map;
        ASSERT_TRUE(spine::testing::parseMap(r.map, map));
        // Votes are summed over all records of a unit, because joined records are turned together:
        // a single record may have more reverse bp and still stay forward.
        std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> votes;
        std::map<std::int64_t, bool> turned;
        for (const auto& m : map) {
            votes[m.unit].first += m.forward;
            votes[m.unit].second += m.reverse;
            turned[m.unit] = m.turned;
            // A turned unit of several records reverses their order within it.
            if (flip && !m.turned) {
                // For example, two joined 300 bp records turned in place swap starts 1 and 301, so
                // only unturned records can be held to their old start.
                EXPECT_EQ(m.newStart, m.origStart);
            }
        }
        // The comparison is strict: a unit with equal votes, 0 and 0 included, keeps its strand.
        for (const auto& [u, v] : votes) EXPECT_EQ(turned[u], v.second > v.first) << index << bb;
    }
}

// FASTA files, plain and gzip: names end at the first blank, lengths count the
// bases of all lines, CR LF line ends are not bases.
}  // namespace
