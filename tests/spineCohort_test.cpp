// spineCohort on small cohorts written out as pair files: the units, types,
// inversions and distances of a known cohort (golden files), order
// independence, stable unit names when a genome is added, the distances of
// common/arrangement on textbook cases, and the refusals of bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "arrangement.hpp"
#include "capture.hpp"
#include "cohort.hpp"

using namespace spine;
namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n";

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

// A map of one complete genome of n bp, or of contigs (lengths) in place.
std::string completeMap(const std::string& name, std::int64_t n) {
    return name + "\t" + std::to_string(n) + "\t1\t1\t+\t" + std::to_string(n) + "\t0\t1\n";
}
std::string draftMap(const std::vector<std::int64_t>& lengths) {
    std::string s;
    std::int64_t at = 1;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        s += "contig_" + std::to_string(i + 1) + "\t" + std::to_string(lengths[i]) + "\t" + std::to_string(at) + "\t" +
             std::to_string(at) + "\t+\t" + std::to_string(lengths[i]) + "\t0\t" + std::to_string(i + 1) + "\n";
        at += lengths[i];
    }
    return s;
}

// spineAlign's repeat table of the reference (chr, 10 kb; copies of family 1
// at 4001-5200 and 8001-9200) and one genome (its records as name and
// length, its copies of family 1 as start and end on its first record).
// With reference false, the reference has no copy.
std::string repeatTable(const std::vector<std::pair<std::string, std::int64_t>>& records,
                        const std::vector<std::pair<std::int64_t, std::int64_t>>& copies, bool reference = true) {
    std::string s = "#record\t1\tchr\t10000\n";
    for (const auto& [name, length] : records) s += "#record\t2\t" + name + "\t" + std::to_string(length) + "\n";
    s += "genome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity\n";
    if (reference) s += "1\tchr\t4001\t5200\t+\t1\t2\t0.990\n1\tchr\t8001\t9200\t+\t1\t2\t0.990\n";
    for (const auto& [start, end] : copies)
        s += "2\t" + records[0].first + "\t" + std::to_string(start) + "\t" + std::to_string(end) + "\t+\t1\t" +
             std::to_string(copies.size()) + "\t0.990\n";
    return s;
}

// The cohort of the golden files: a reference of 10 kb (ref) and
//  a  collinear;
//  b  the 3001-6000 inversion;
//  c  the same inversion, its ends placed a few bases off by the alignment;
//  d  a draft of two contigs (1-4000, 4001-10000), collinear;
//  e  b's inversion and a move of 8001-9000 to between 1000 and 1001.
struct Cohort {
    fs::path dir;
    std::map<std::string, std::pair<std::string, std::string>> pairs;  // name -> (backbone, map)

    Cohort() {
        dir = fs::temp_directory_path() / ("spineCohort_test_" + std::to_string(::getpid()) + "_" +
                                           std::to_string(std::random_device{}()));
        fs::create_directories(dir / "pairs");
        writeFile(dir / "ref.fai", "chr\t10000\t5\t80\t81\n");
        add("a", std::string(kHeader) + "1\t5000\t1\t5000\n5001\t10000\t5001\t10000\n", completeMap("a", 10000));
        add("b", std::string(kHeader) + "1\t3000\t1\t3000\n3001\t6000\t-6000\t-3001\n6001\t10000\t6001\t10000\n",
            completeMap("b", 10000));
        add("c", std::string(kHeader) + "1\t2995\t1\t2995\n3004\t5997\t-5998\t-3004\n6003\t10000\t6003\t10000\n",
            completeMap("c", 10000));
        add("d", std::string(kHeader) + "1\t4000\t1\t4000\n4001\t10000\t4001\t10000\n", draftMap({4000, 6000}));
        add("e",
            std::string(kHeader) +
                "1\t1000\t1\t1000\n8001\t9000\t1001\t2000\n1001\t3000\t2001\t4000\n3001\t6000\t-7000\t-4001\n"
                "6001\t8000\t7001\t9000\n9001\t10000\t9001\t10000\n",
            completeMap("e", 10000));
    }
    ~Cohort() { fs::remove_all(dir); }

    void add(const std::string& name, const std::string& backbone, const std::string& map) {
        pairs[name] = {backbone, map};
        writeFile(dir / "pairs" / ("ref_vs_" + name + ".oriented.backbone"), backbone);
        writeFile(dir / "pairs" / ("ref_vs_" + name + ".map.tsv"), map);
    }
    void addRepeats(const std::string& name, const std::string& table) const {
        writeFile(dir / "pairs" / ("ref_vs_" + name + ".repeats.tsv"), table);
    }

    spine::testing::Captured run(std::vector<std::string> args) const {
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        return spine::testing::capture([&](Output& o, Output& e) { return cohort::run(argv, o, e); });
    }
    std::string pair(const std::string& name) const { return (dir / "pairs" / ("ref_vs_" + name)).string(); }
    std::string ref() const { return (dir / "ref.fai").string(); }
    std::string out(const std::string& prefix) const { return (dir / prefix).string(); }
};

const std::vector<std::string> kEndings = {".units.bed",  ".units.tsv",       ".types.tsv", ".type_orders.tsv",
                                           ".inversions.tsv", ".breakpoints.tsv", ".dcj.tsv",   ".tree.nwk",
                                           ".svg"};

std::map<std::string, std::string> outputs(const Cohort& c, const std::string& prefix) {
    std::map<std::string, std::string> m;
    for (const std::string& e : kEndings) m[e] = readFile(c.out(prefix) + e);
    return m;
}

std::vector<std::string> column(const std::string& table, std::size_t col) {
    std::vector<std::string> v;
    std::size_t from = table.find('\n') + 1;
    while (from < table.size()) {
        const std::size_t end = table.find('\n', from);
        std::string line = table.substr(from, end - from);
        std::size_t a = 0;
        for (std::size_t k = 0; k < col; ++k) a = line.find('\t', a) + 1;
        v.push_back(line.substr(a, line.find('\t', a) - a));
        from = end + 1;
    }
    return v;
}

TEST(SpineCohort, GoldenCohort) {
    Cohort c;
    const auto r = c.run({"-o", c.out("k"), c.ref(), c.pair("a"), c.pair("b"), c.pair("c"), c.pair("d"), c.pair("e")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "6 genomes, 5 units (5 core, 10000 bp), 3 arrangement types, 1 inversions\n");
    const fs::path golden = fs::path(TEST_DATA_DIR) / "expected" / "cohort";
    for (const auto& [ending, text] : outputs(c, "k")) {
        if (std::getenv("SPINE_REGOLD")) writeFile(golden / ("k" + ending), text);
        EXPECT_EQ(text, readFile(golden / ("k" + ending))) << ending;
    }
}

TEST(SpineCohort, OrderOfGenomesChangesNothing) {
    Cohort c;
    std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    ASSERT_EQ(c.run({"-o", c.out("one"), c.ref(), c.pair("a"), c.pair("b"), c.pair("c"), c.pair("d"), c.pair("e")}).status, 0);
    const auto first = outputs(c, "one");
    std::mt19937 rng(7);
    for (int round = 0; round < 3; ++round) {
        std::shuffle(names.begin(), names.end(), rng);
        // Half through --pairs, half on the command line.
        std::string list;
        std::vector<std::string> args = {"-o", c.out("two"), c.ref(), "--pairs", c.out("list.txt")};
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i % 2) list += c.pair(names[i]) + "\n";
            else args.push_back(c.pair(names[i]));
        }
        writeFile(c.out("list.txt"), list);
        ASSERT_EQ(c.run(args).status, 0);
        EXPECT_EQ(outputs(c, "two"), first) << "round " << round;
    }
}

// spineOrigin's table of the reference stands for --origin and --terminus;
// --origin on the command line wins, and an unknown estimate keeps position 1.
TEST(SpineCohort, ReplicationTableGivesTheOrigin) {
    Cohort c;
    const std::string header = "genome\tlength\trecord\torigin\tterminus\tconfidence\tskew\tamplitude\tfit\tarms\tdnaa_boxes\n";
    writeFile(c.out("ori.tsv"), header + "ref\t10000\tchr\t4500\t9400\thigh\tGC\t1\t1\t0.5\t4\n");
    writeFile(c.out("unknown.tsv"), header + "ref\t10000\tchr\tNA\tNA\tunknown\tNA\tNA\tNA\tNA\t0\n");
    const std::vector<std::string> pairs = {c.ref(), c.pair("a"), c.pair("b"), c.pair("e")};
    auto with = [&](const std::string& prefix, std::vector<std::string> options) {
        options.insert(options.begin(), {"-o", c.out(prefix)});
        options.insert(options.end(), pairs.begin(), pairs.end());
        return c.run(options);
    };
    ASSERT_EQ(with("given", {"--origin", "4500", "--terminus", "9400"}).status, 0);
    ASSERT_EQ(with("default", {}).status, 0);
    const auto table = with("table", {"--replication", c.out("ori.tsv")});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.err, "");
    EXPECT_EQ(outputs(c, "table"), outputs(c, "given"));
    EXPECT_NE(outputs(c, "table"), outputs(c, "default"));
    ASSERT_EQ(with("wins", {"--origin", "1", "--replication", c.out("ori.tsv")}).status, 0);
    EXPECT_EQ(outputs(c, "wins"), outputs(c, "default"));
    const auto unknown = with("unknown", {"--replication", c.out("unknown.tsv")});
    ASSERT_EQ(unknown.status, 0);
    EXPECT_EQ(unknown.err, "spineCohort: " + c.out("unknown.tsv") +
                               ": the origin of 'ref' is unknown: the reference's origin is taken as position 1 "
                               "(the default)\n");
    EXPECT_EQ(outputs(c, "unknown"), outputs(c, "default"));
}

TEST(SpineCohort, AddingAGenomeKeepsTheUnitsItDoesNotSplit) {
    Cohort c;
    ASSERT_EQ(c.run({"-o", c.out("old"), c.ref(), c.pair("a"), c.pair("b"), c.pair("d")}).status, 0);
    // f: an inversion of 7001-8000, and b's inversion with its ends placed
    // 20 bp off, which must not move the units' ends.
    c.add("f",
          std::string(kHeader) + "1\t3020\t1\t3020\n3021\t5980\t-5980\t-3021\n5981\t7000\t5981\t7000\n"
                                 "7001\t8000\t-8000\t-7001\n8001\t10000\t8001\t10000\n",
          completeMap("f", 10000));
    ASSERT_EQ(c.run({"-o", c.out("new"), "--units", c.out("old") + ".units.bed", c.ref(), c.pair("a"), c.pair("b"),
                     c.pair("d"), c.pair("f")})
                  .status,
              0);
    const auto oldIds = column(readFile(c.out("old") + ".units.bed"), 3);
    const auto newBed = readFile(c.out("new") + ".units.bed");
    const auto newIds = column(newBed, 3);
    const std::set<std::string> now(newIds.begin(), newIds.end());
    EXPECT_TRUE(now.count("U3001-6000")) << newBed;
    // The unit f splits is gone; its parts are new.
    EXPECT_FALSE(now.count("U6001-3000")) << newBed;
    for (const char* id : {"U6001-7000", "U7001-8000", "U8001-3000"}) EXPECT_TRUE(now.count(id)) << id << "\n" << newBed;
    for (const std::string& id : oldIds) {
        if (id != "U6001-3000") {
            EXPECT_TRUE(now.count(id)) << id;
        }
    }
}

// A draft's contig that ends a few hundred bases into a moved stretch: the
// piece at its end is too short to keep, and the contig's end says nothing of
// what lies beyond it, so the reference is cut at the move's ends only.
TEST(SpineCohort, AContigEndIsNoBreakpoint) {
    Cohort c;
    // g: 3001-6000 moved to after 8000, the contigs parted at 3701 (700 bp
    // into the moved stretch, at the end of contig 1).
    c.add("g",
          std::string(kHeader) + "1\t3000\t1\t3000\n6001\t8000\t3001\t5000\n3001\t3700\t5001\t5700\n"
                                 "3701\t6000\t5701\t8000\n8001\t10000\t8001\t10000\n",
          draftMap({5700, 4300}));
    ASSERT_EQ(c.run({"-o", c.out("m"), c.ref(), c.pair("a"), c.pair("g")}).status, 0);
    EXPECT_EQ(column("header\n" + readFile(c.out("m") + ".units.bed"), 3),
              (std::vector<std::string>{"U8001-3000", "U3001-6000", "U6001-8000", "U8001-3000"}));
}

// Repeat copies on a reference of 10 kb with copies of one family at
// 4001-5200 and 8001-9200, against a genome a that holds both (the same
// genome), and one other genome:
//  b  lacks the copy at 4001: its flanks meet (the genome's rows on both
//     sides follow each other), an insertion in the reference's unit;
//  c  holds a third copy between 7000 and 7001: an insertion in c;
//  d  lacks the copy at 4001, and its aligner paired the reference's copy
//     there with d's copy at the reference's 8001: a row that rests on the
//     copy alone, which sets d apart without the repeat tables.
// With the tables no unit ends at a copy, every genome is of one type, and
// the insertion is listed with the genomes that hold it.
TEST(SpineCohort, RepeatCopiesAreInsertionsInUnits) {
    struct Case {
        const char* name;
        std::string backbone;
        std::int64_t length;
        std::vector<std::pair<std::int64_t, std::int64_t>> copies;
        std::vector<std::string> unitsWithout;
        std::size_t typesWithout;
        std::string insertion;
    };
    const std::vector<Case> cases = {
        {"b", std::string(kHeader) + "1\t4000\t1\t4000\n5201\t10000\t4001\t8800\n", 8800, {},
         {"U5201-4000", "U4001-5200", "U5201-4000"}, 1, "R1\t4001\t5200\tyes\t1\t1200\tU1-10000\t2\tref,a\n"},
        {"c", std::string(kHeader) + "1\t7000\t1\t7000\n7001\t10000\t8201\t11200\n", 11200,
         {{4001, 5200}, {7001, 8200}, {9201, 10400}}, {"U1-10000"}, 1, "R1\t7000\t7001\tno\t1\t1200\tU1-10000\t1\tc\n"},
        {"d",
         std::string(kHeader) + "1\t4000\t1\t4000\n4001\t5200\t6801\t8000\n5201\t8000\t4001\t6800\n"
                                "9201\t10000\t8001\t8800\n",
         8800, {}, {"U9201-4000", "U4001-5200", "U5201-8000", "U8001-9200", "U9201-4000"}, 2,
         "R1\t4001\t5200\tyes\t1\t1200\tU1-10000\t2\tref,a\n"},
    };
    const std::string header = "insertion\tref_start\tref_end\tin_reference\tfamily\tlength\tunit\tcarriers\tgenomes\n";
    for (const Case& k : cases) {
        Cohort c;
        c.addRepeats("a", repeatTable({{"a", 10000}}, {{4001, 5200}, {8001, 9200}}));
        c.add(k.name, k.backbone, completeMap(k.name, k.length));
        c.addRepeats(k.name, repeatTable({{k.name, k.length}}, k.copies));
        const std::vector<std::string> pairs = {c.ref(), c.pair("a"), c.pair(k.name)};
        auto args = [&](std::vector<std::string> options) {
            options.insert(options.end(), pairs.begin(), pairs.end());
            return options;
        };
        const auto without = c.run(args({"-o", c.out("without")}));
        ASSERT_EQ(without.status, 0) << k.name << without.err;
        EXPECT_EQ(column("header\n" + readFile(c.out("without") + ".units.bed"), 3), k.unitsWithout) << k.name;
        EXPECT_EQ(column(readFile(c.out("without") + ".type_orders.tsv"), 0).size(), k.typesWithout) << k.name;
        EXPECT_FALSE(fs::exists(c.out("without") + ".insertions.tsv")) << k.name;

        const auto with = c.run(args({"--repeats", "-o", c.out("with")}));
        ASSERT_EQ(with.status, 0) << k.name << with.err;
        EXPECT_EQ(with.out, "3 genomes, 1 units (1 core, 10000 bp), 1 arrangement types, 0 inversions, 1 repeat insertions\n")
            << k.name;
        EXPECT_EQ(readFile(c.out("with") + ".insertions.tsv"), header + k.insertion) << k.name;
        EXPECT_EQ(column(readFile(c.out("with") + ".types.tsv"), 1), (std::vector<std::string>{"T1", "T1", "T1"}))
            << k.name;
    }
}

// A unit that is mostly repeat copies sets no type apart: e holds the copy
// at 4001-5200 reversed, with the 210 bp before it (enough unique sequence to
// place the row). Without the tables that is an inversion and a type of its
// own; with them, the unit (1,200 of its 1,410 bp a copy) is not core, and e
// is of the reference's type with the inversion still listed.
TEST(SpineCohort, ARepeatUnitSetsNoTypeApart) {
    Cohort c;
    c.add("e", std::string(kHeader) + "1\t3790\t1\t3790\n3791\t5200\t-5200\t-3791\n5201\t10000\t5201\t10000\n",
          completeMap("e", 10000));
    c.addRepeats("a", repeatTable({{"a", 10000}}, {{4001, 5200}, {8001, 9200}}));
    c.addRepeats("e", repeatTable({{"e", 10000}}, {{3791, 4990}, {8001, 9200}}));
    const auto without = c.run({"-o", c.out("without"), c.ref(), c.pair("a"), c.pair("e")});
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(column(readFile(c.out("without") + ".types.tsv"), 1), (std::vector<std::string>{"T1", "T1", "T2"}));
    EXPECT_EQ(column(readFile(c.out("without") + ".inversions.tsv"), 1), (std::vector<std::string>{"3791"}));
    const auto with = c.run({"--repeats", "-o", c.out("with"), c.ref(), c.pair("a"), c.pair("e")});
    ASSERT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(column(readFile(c.out("with") + ".types.tsv"), 1), (std::vector<std::string>{"T1", "T1", "T1"}));
    EXPECT_EQ(column(readFile(c.out("with") + ".inversions.tsv"), 1), (std::vector<std::string>{"3791"}));
    const std::string units = readFile(c.out("with") + ".units.tsv");
    EXPECT_NE(units.find("U3791-5200\t3791\t5200\t1410\tno\t3\tref\t"), std::string::npos) << units;
}

// Repeat tables without a copy change nothing but add the (empty) table of
// insertions.
TEST(SpineCohort, TablesWithoutCopiesChangeNothing) {
    Cohort c;
    for (const char* g : {"a", "b", "c", "e"}) c.addRepeats(g, repeatTable({{g, 10000}}, {}, false));
    c.addRepeats("d", repeatTable({{"contig_1", 4000}, {"contig_2", 6000}}, {}, false));
    std::vector<std::string> args = {c.ref(), c.pair("a"), c.pair("b"), c.pair("c"), c.pair("d"), c.pair("e")};
    args.insert(args.begin(), {"-o", c.out("plain")});
    const auto plain = c.run(args);
    args[1] = c.out("with");
    args.insert(args.begin(), "--repeats");
    const auto with = c.run(args);
    ASSERT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(outputs(c, "with"), outputs(c, "plain"));
    EXPECT_EQ(with.out, plain.out.substr(0, plain.out.size() - 1) + ", 0 repeat insertions\n");
}

TEST(SpineCohort, RefusesBadInput) {
    struct Case {
        const char* name;
        std::function<std::vector<std::string>(Cohort&)> setup;
        std::string message;  // a part of the message
    };
    const std::vector<Case> cases = {
        {"another reference",
         [](Cohort& c) {
             writeFile(c.out("pairs/other_vs_x.oriented.backbone"), c.pairs["a"].first);
             writeFile(c.out("pairs/other_vs_x.map.tsv"), c.pairs["a"].second);
             return std::vector<std::string>{c.ref(), c.pair("a"), c.out("pairs/other_vs_x")};
         },
         "is not against the reference ref (it is against other)"},
        {"coordinates beyond the reference",
         [](Cohort& c) {
             c.add("z", std::string(kHeader) + "1\t5000\t1\t5000\n5001\t12000\t5001\t12000\n", completeMap("z", 12000));
             return std::vector<std::string>{c.ref(), c.pair("a"), c.pair("z")};
         },
         "ref_vs_z.oriented.backbone: line 3: genome-1 position 12000 lies beyond the reference ref (10000 bp)"},
        {"a missing pair",
         [](Cohort& c) { return std::vector<std::string>{c.ref(), c.pair("a"), c.pair("nothere")}; },
         "cannot open " },
        {"a genome named twice",
         [](Cohort& c) {
             writeFile(c.out("list.txt"), c.pair("b") + "\n\n" + c.pair("a") + "\n");
             return std::vector<std::string>{c.ref(), c.pair("a"), "--pairs", c.out("list.txt")};
         },
         "list.txt: line 3: genome a named twice"},
        {"a hand-edited unit table",
         [](Cohort& c) {
             writeFile(c.out("edited.bed"), "chr\t0\t3000\tU6001-3000\t1000\t+\nchr\t3000\t6500\tU3001-6000\t1000\t+\n"
                                             "chr\t6000\t10000\tU6001-3000\t1000\t+\n");
             return std::vector<std::string>{"--units", c.out("edited.bed"), c.ref(), c.pair("a")};
         },
         "edited.bed: line 2: the name U3001-6000 does not match the unit's reference positions 3001-6500"},
        {"another genome's replication table",
         [](Cohort& c) {
             writeFile(c.out("ori.tsv"), "genome\tlength\trecord\torigin\tterminus\tconfidence\n"
                                         "other\t9000\tchr\t10\t4510\thigh\n");
             return std::vector<std::string>{"--replication", c.out("ori.tsv"), c.ref(), c.pair("a")};
         },
         "ori.tsv: line 2: genome 'other' of 9000 bp, but the reference's length is 10000: a replication table of "
         "another genome"},
        {"a broken backbone row",
         [](Cohort& c) {
             c.add("y", std::string(kHeader) + "1\t5000\t1\n", completeMap("y", 10000));
             return std::vector<std::string>{c.ref(), c.pair("y")};
         },
         "ref_vs_y.oriented.backbone: line 2: expected 4 tab-separated fields"},
        {"a garbled repeat table",
         [](Cohort& c) {
             c.addRepeats("a", "#record\t1\tchr\t10000\n#record\t2\ta\t10000\n"
                               "genome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity\n"
                               "2\ta\t4001\t5200\t+\t1\ttwo\t0.990\n");
             return std::vector<std::string>{"--repeats", c.ref(), c.pair("a")};
         },
         "ref_vs_a.repeats.tsv: line 4: copies must be a whole number from 2, not 'two'"},
        {"another genome's repeat table",
         [](Cohort& c) {
             c.addRepeats("a", repeatTable({{"a", 10000}}, {}));
             c.addRepeats("b", repeatTable({{"a", 10000}}, {}));
             return std::vector<std::string>{"--repeats", c.ref(), c.pair("a"), c.pair("b")};
         },
         "ref_vs_b.repeats.tsv: is a repeat table of another genome 2: its record 1 is 'a' of 10000 bp, the genome's "
         "is 'b' of 10000 bp (genome 2 is b, whose records"},
        {"another reference's repeat table",
         [](Cohort& c) {
             c.addRepeats("a", "#record\t1\tchrX\t10000\n#record\t2\ta\t10000\n"
                               "genome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity\n");
             return std::vector<std::string>{"--repeats", c.ref(), c.pair("a")};
         },
         "ref_vs_a.repeats.tsv: is a repeat table of another genome 1: its record 1 is 'chrX' of 10000 bp, the "
         "genome's is 'chr' of 10000 bp (genome 1 is the reference ref)"},
        {"a missing repeat table",
         [](Cohort& c) {
             c.addRepeats("a", repeatTable({{"a", 10000}}, {}));
             return std::vector<std::string>{"--repeats", c.ref(), c.pair("a"), c.pair("b")};
         },
         "ref_vs_b.repeats.tsv: No such file or directory"},
        {"a map that is none",
         [](Cohort& c) {
             c.add("w", c.pairs["a"].first, "w\t10000\n");
             return std::vector<std::string>{c.ref(), c.pair("w")};
         },
         "ref_vs_w.map.tsv: line 1:"},
    };
    for (const Case& k : cases) {
        Cohort c;
        // An earlier run's files must stay as they are.
        writeFile(c.out("cohort.types.tsv"), "old\n");
        std::vector<std::string> args = k.setup(c);
        args.insert(args.begin(), {"-o", c.out("cohort")});
        const auto r = c.run(args);
        EXPECT_EQ(r.status, 1) << k.name;
        EXPECT_EQ(r.out, "") << k.name;
        EXPECT_NE(r.err.find(k.message), std::string::npos) << k.name << ": " << r.err;
        EXPECT_EQ(r.err.rfind("spineCohort: ", 0), 0u) << k.name;
        EXPECT_EQ(readFile(c.out("cohort.types.tsv")), "old\n") << k.name;
        for (const std::string& e : kEndings)
            if (e != ".types.tsv") {
                EXPECT_FALSE(fs::exists(c.out("cohort") + e)) << k.name << e;
            }
        for (const auto& f : fs::directory_iterator(c.dir))
            EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << k.name;
    }
}

// The distances of two signed circular orders, on cases worked by hand.
TEST(Arrangement, DistancesOfSignedOrders) {
    struct Case {
        std::vector<std::int32_t> a, b;
        std::vector<std::uint32_t> recordsB;
        std::uint64_t breakpointsA, dcj;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}, {}, 0, 0},
        {{1, 2, 3, 4}, {3, 4, 1, 2}, {}, 0, 0},      // another starting point
        {{1, 2, 3, 4}, {-4, -3, -2, -1}, {}, 0, 0},  // the other strand
        {{1, 2, 3, 4}, {1, -2, 3, 4}, {}, 2, 1},     // one inversion
        {{1, 2, 3, 4}, {1, -3, -2, 4}, {}, 2, 1},
        {{1, 2, 3, 4, 5}, {1, 3, 4, 2, 5}, {}, 3, 2},  // a move: two operations
        {{1}, {-1}, {}, 0, 0},
        // A draft in two contigs, 1 2 | 3 4: any joining of its ends may hold.
        {{1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 1, 1}, 0, 0},
        {{1, 2, 3, 4}, {1, 2, -4, -3}, {0, 0, 1, 1}, 0, 0},
        {{1, 2, 3, 4}, {1, -2, 3, 4}, {0, 0, 1, 1}, 2, 1},
    };
    arrangement::Workspace w;
    for (const Case& k : cases) {
        const auto d = w.compare({k.a, {}}, {k.b, k.recordsB});
        EXPECT_EQ(d.breakpointsA, k.breakpointsA);
        EXPECT_EQ(d.dcj, k.dcj);
        // Symmetric in the two genomes.
        const auto e = w.compare({k.b, k.recordsB}, {k.a, {}});
        EXPECT_EQ(e.dcj, d.dcj);
        EXPECT_EQ(e.breakpointsB, d.breakpointsA);
    }
}

// The compact comparison of spineStats (a listing against its genome-2 order)
// gives compare()'s distances on random orders, complete and drafts.
TEST(Arrangement, ListingComparisonIsTheSame) {
    std::mt19937 rng(11);
    arrangement::Workspace w;
    for (int round = 0; round < 300; ++round) {
        const std::size_t n = 1 + rng() % 12;
        std::vector<std::int32_t> one(n), two(n);
        for (std::size_t i = 0; i < n; ++i) one[i] = static_cast<std::int32_t>(i + 1);
        two = one;
        std::shuffle(two.begin(), two.end(), rng);
        for (auto& v : two)
            if (rng() % 3 == 0) v = -v;
        std::vector<std::uint32_t> records;
        if (round % 2) {
            std::uint32_t rec = 0;
            for (std::size_t p = 0; p < n; ++p) {
                if (p > 0 && rng() % 4 == 0) ++rec;
                records.push_back(rec);
            }
        }
        // Row r (block r + 1): its place in genome 2, strand and record.
        std::vector<std::uint32_t> circ2(n), recordOfRow(records.empty() ? 0 : n);
        Bits reverse;
        reverse.resize(n);
        for (std::size_t p = 0; p < n; ++p) {
            const std::size_t r = static_cast<std::size_t>(std::abs(two[p])) - 1;
            circ2[r] = static_cast<std::uint32_t>(p + 1);
            reverse.set(r, two[p] < 0);
            if (!records.empty()) recordOfRow[r] = records[p];
        }
        const auto want = w.compare({one, {}}, {two, records});
        const auto got = arrangement::compareWithListing(circ2, reverse, recordOfRow);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->breakpoints, want.breakpointsA) << round;
        EXPECT_EQ(got->dcj, want.dcj) << round;
        EXPECT_EQ(got->joins, want.loosePairsB) << round;
    }
    Bits none;
    none.resize(2);
    EXPECT_FALSE(arrangement::compareWithListing(std::vector<std::uint32_t>{1, 1}, none).has_value());
    EXPECT_FALSE(arrangement::compareWithListing(std::vector<std::uint32_t>{1, 3}, none).has_value());
}

TEST(Arrangement, NeighbourJoiningFindsAnAdditiveTree) {
    // The tree ((a:1,b:2):3,c:4,(d:1,e:1):2) as distances; neighbour joining
    // finds it, written from another node.
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    const std::vector<double> d = {0, 3, 8, 7, 7,  //
                                   3, 0, 9, 8, 8,  //
                                   8, 9, 0, 7, 7,  //
                                   7, 8, 7, 0, 2,  //
                                   7, 8, 7, 2, 0};
    const arrangement::Tree t = arrangement::neighbourJoining(d, names);
    EXPECT_EQ(t.newick, "(((a:1,b:2):3,c:4):2,d:1,e:1);\n");
    EXPECT_EQ(t.leafOrder, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(arrangement::newickLabel("x y'z"), "'x y''z'");
}

}  // namespace
