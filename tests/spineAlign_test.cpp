// spineAlign: genomes and PAF read, alignments made one to one and cut into
// backbone segments, the whole program on small genomes.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

#include "align.hpp"
#include "capture.hpp"
#include "records.hpp"
#include "lines.hpp"
#include "mapper.hpp"
#include "paf.hpp"
#include "segments.hpp"

namespace {

using namespace spine::align;
namespace fs = std::filesystem;

// A scratch folder that is removed with everything in it.
class Scratch {
public:
    Scratch() {
        // mkdtemp replaces the six X's in place, so the template has to be a writable array. dir_
        // takes a copy of the name because the array ends with the constructor.
        char tmpl[] = "/tmp/spineAlign_test.XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    ~Scratch() { fs::remove_all(dir_); }
    // The stream is a temporary that is closed at the end of its statement, so the file is
    // complete when the path is returned. Writing a name again replaces the file, which the tests
    // with many lists rely on.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // gzclose writes what is still buffered and the gzip trailer, so it has to come before the
    // path is handed to a run.
    std::string writeGzip(const std::string& name, const std::string& bytes) const {
        const std::string path = dir_ + "/" + name;
        gzFile gz = gzopen(path.c_str(), "wb");
        gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
        gzclose(gz);
        return path;
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// Runs are {genome 1 start, genome 2 start, length}, 0-based and without gaps. They are given in
// rising genome 1 order; on the reverse strand the genome 2 starts fall instead, and each is still
// the lower end of its stretch. Nothing here checks that.
Alignment aln(bool reverse, std::int64_t score, std::vector<Run> runs) {
    Alignment a;
    a.reverse = reverse;
    a.score = score;
    a.runs = std::move(runs);
    return a;
}

// One line per segment, 1-based with both ends included, "=" for forward and "~" for reverse. The
// order is kept, so tests can also see which segment was taken first.
std::string show(const std::vector<Segment>& segs) {
    std::string s;
    for (const Segment& g : segs)
        s += std::to_string(g.l1) + "-" + std::to_string(g.r1) + (g.reverse ? " ~ " : " = ") + std::to_string(g.l2) +
             "-" + std::to_string(g.r2) + "\n";
    return s;
}

// The C++ standard fixes the numbers mt19937 gives for a seed, so a genome is the same in each run
// and a failure can be repeated. Different seeds stand for unrelated sequences.
std::string randomDna(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, 'A');
    for (char& c : s) c = "ACGT"[rng() & 3];
    return s;
}

// Works on its own copy of the string. Any letter but A, C and G turns into A, so the input has to
// be upper-case ACGT.
std::string revcomp(std::string s) {
    std::reverse(s.begin(), s.end());
    for (char& c : s) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : 'A';
    return s;
}

// Sequences are wrapped at 60 bases and each name is followed by a description, so the reader has
// to join lines and deal with header text behind the name.
std::string fasta(const std::vector<std::pair<std::string, std::string>>& records) {
    std::string s;
    for (const auto& [name, seq] : records) {
        s += ">" + name + " some description\n";
        for (std::size_t i = 0; i < seq.size(); i += 60) s += seq.substr(i, 60) + "\n";
    }
    return s;
}

// The arguments are bare pointers, so the strings behind them have to live until the call returns;
// the tests keep every path in a named variable for that reason.
spine::testing::Captured runAlign(std::vector<const char*> args) {
    return spine::testing::capture([&](spine::Output& out, spine::Output& err) { return run(args, out, err); });
}

}  // namespace

TEST(SpineAlignIntervals, FreePartsAndOverlaps) {
    // Intervals are half open: 10-20 covers bases 10 to 19. So 20-30 lies wholly between the two
    // intervals and is free, while 19-31 touches both and only its middle is left.
    IntervalSet s;
    s.add(10, 20);
    s.add(30, 40);
    s.add(5, 5);  // empty: ignored
    struct Case {
        std::int64_t from, to;
        std::vector<std::pair<std::int64_t, std::int64_t>> free;
        bool any;
    };
    const Case cases[] = {
        {0, 10, {{0, 10}}, false},          {0, 11, {{0, 10}}, true},
        {10, 20, {}, true},                 {15, 35, {{20, 30}}, true},
        {19, 31, {{20, 30}}, true},         {20, 30, {{20, 30}}, false},
        {0, 50, {{0, 10}, {20, 30}, {40, 50}}, true}, {40, 41, {{40, 41}}, false},
        {39, 40, {}, true},                 {7, 7, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::int64_t, std::int64_t>> got;
        // The two queries have to agree: anyIn is true exactly when freeParts leaves something
        // out. The empty range 7-7 gives no part and touches nothing.
        s.freeParts(c.from, c.to, got);
        EXPECT_EQ(got, c.free) << c.from << ".." << c.to;
        EXPECT_EQ(s.anyIn(c.from, c.to), c.any) << c.from << ".." << c.to;
    }
}

TEST(SpineAlignMapper, UntakenStretchesStayWithinRecords) {
    // Records of 100, 50 and 200 bp at offsets 0, 100 and 150.
    Genome g;
    for (auto len : {100, 50, 200}) {
        Record r;
        r.length = len;
        // The offset is the genome's length before this record is added, which lays the records
        // end to end without gaps.
        r.offset = g.length;
        g.length += len;
        g.records.push_back(r);
    }
    IntervalSet taken;
    taken.add(20, 40);    // record 0
    taken.add(90, 120);   // across records 0 and 1
    taken.add(200, 230);  // record 2
    std::string got;
    // The taken intervals count along the whole genome, while a query counts within its record:
    // record 2 starts at 150, so the taken 200-230 is its 50-80. The least length is inclusive, so
    // 0-20 with its 20 bases stays.
    for (const Query& q : untakenStretches(g, taken, 20))
        got += std::to_string(q.record) + ":" + std::to_string(q.from) + "-" + std::to_string(q.to) + " ";
    // record 0: 0-20, 40-90; record 1: 20-50; record 2: 0-50, 80-200
    EXPECT_EQ(got, "0:0-20 0:40-90 1:20-50 2:0-50 2:80-200 ");
    got.clear();
    // At 40 the stretches of 20 bases in record 0 and 30 in record 1 drop out, although they lie
    // around the same taken interval.
    for (const Query& q : untakenStretches(g, taken, 40))
        got += std::to_string(q.record) + ":" + std::to_string(q.from) + "-" + std::to_string(q.to) + " ";
    EXPECT_EQ(got, "0:40-90 2:0-50 2:80-200 ");
}

TEST(SpineAlignSegments, CutsTrimsAndDropsAlignments) {
    struct Case {
        const char* what;
        // The first number is the gap in either genome from which an alignment is cut, the second
        // the least length a segment needs in both genomes.
        SegmentRules rules;
        std::vector<Alignment> in;
        std::string want;  // in the order the segments were taken
    };
    // A least length of 1 drops nothing, so most cases show cutting and trimming alone.
    const SegmentRules g20{20, 1};
    // Alignments are taken by falling score, and a later one keeps only bases that are still free
    // in both genomes. In the reverse case, genome 2's first 30 bases are gone; on that strand
    // they face genome 1's last 30, so 1-70 remains against 31-100. The drift cases add gaps of
    // 10, each too small to cut: the sixth run is 50 off the first and stays, the seventh is 60
    // off and starts a new segment.
    const Case cases[] = {
        {"one run", g20, {aln(false, 9, {{100, 200, 50}})}, "101-150 = 201-250\n"},
        {"a 19 bp deletion is bridged", g20, {aln(false, 9, {{0, 0, 50}, {69, 50, 50}})}, "1-119 = 1-100\n"},
        {"a 20 bp deletion cuts", g20, {aln(false, 9, {{0, 0, 50}, {70, 50, 50}})}, "1-50 = 1-50\n71-120 = 51-100\n"},
        {"a 20 bp insertion cuts", g20, {aln(false, 9, {{0, 0, 50}, {50, 70, 50}})}, "1-50 = 1-50\n51-100 = 71-120\n"},
        {"reverse strand: genome 2 runs down as genome 1 runs up", g20,
         {aln(true, 9, {{0, 100, 50}, {55, 40, 50}})}, "1-105 ~ 41-150\n"},
        {"reverse strand cut at a 30 bp insertion", g20, {aln(true, 9, {{0, 100, 50}, {50, 20, 50}})},
         "1-50 ~ 101-150\n51-100 ~ 21-70\n"},
        {"the better alignment keeps the bases both claim in genome 1", g20,
         {aln(false, 5, {{0, 1000, 100}}), aln(false, 9, {{50, 0, 100}})}, "51-150 = 1-100\n1-50 = 1001-1050\n"},
        {"claimed in genome 2 by a better one: the reverse hit loses the far end of genome 1", g20,
         {aln(true, 5, {{0, 0, 100}}), aln(false, 9, {{500, 0, 30}})}, "501-530 = 1-30\n1-70 ~ 31-100\n"},
        {"equal scores: the earlier in genome 1 first", g20,
         {aln(false, 7, {{50, 500, 100}}), aln(false, 7, {{0, 0, 100}})}, "1-100 = 1-100\n101-150 = 551-600\n"},
        {"bases between two runs taken by a better hit cut the segment", g20,
         {aln(false, 5, {{0, 0, 50}, {60, 55, 40}}), aln(false, 9, {{52, 900, 4}})},
         "53-56 = 901-904\n1-50 = 1-50\n61-100 = 56-95\n"},
        {"short segments are dropped and take nothing", SegmentRules{20, 30},
         {aln(false, 9, {{0, 0, 20}}), aln(false, 5, {{0, 100, 40}})}, "1-40 = 101-140\n"},
        {"a segment short in genome 2 only is dropped", SegmentRules{1000, 30},
         {aln(false, 9, {{0, 0, 10}, {500, 10, 10}})}, ""},
        {"alignments without runs are ignored", g20, {aln(false, 9, {})}, ""},
        {"small insertions that move the diagonal by 60 bp cut where it passes 50", g20,
         {aln(false, 9, {{0, 0, 100}, {100, 110, 100}, {200, 220, 100}, {300, 330, 100}, {400, 440, 100},
                         {500, 550, 100}, {600, 660, 100}})},
         "1-600 = 1-650\n601-700 = 661-760\n"},
        {"small indels that cancel keep one segment", g20,
         {aln(false, 9, {{0, 0, 100}, {100, 115, 100}, {215, 215, 100}, {315, 330, 100}, {430, 430, 100}})},
         "1-530 = 1-530\n"},
        {"reverse strand: small deletions that move the diagonal by 60 bp cut", g20,
         {aln(true, 9, {{0, 1000, 100}, {110, 900, 100}, {220, 800, 100}, {330, 700, 100}, {440, 600, 100},
                        {550, 500, 100}, {660, 400, 100}})},
         "1-650 ~ 501-1100\n661-760 ~ 401-500\n"},
    };
    for (const Case& c : cases) {
        // A OneToOne remembers the bases taken by earlier alignments, so each case needs a new
        // one.
        OneToOne p(c.rules);
        p.add(c.in);
        EXPECT_EQ(show(p.segments()), c.want) << c.what;
    }
}

TEST(SpineAlignSegments, EveryBaseInAtMostOneSegment) {
    // Random overlapping alignments on both strands: whatever is taken, no two
    // segments share a base in either genome, and every segment keeps the
    // length relation of its runs.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<Alignment> in;
        const int n = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < n; ++i) {
            Alignment a;
            a.reverse = rng() & 1;
            // Only five different scores, so ties are frequent and the order among equals is tried
            // as well.
            a.score = static_cast<std::int64_t>(rng() % 5);
            // Genome 2 starts at 300 or above, because reverse alignments walk down from there.
            std::int64_t t = rng() % 300, q = 300 + rng() % 300;
            const int runs = 1 + static_cast<int>(rng() % 5);
            for (int r = 0; r < runs; ++r) {
                const std::int64_t len = 1 + rng() % 40;
                // A run holds the lower genome 2 end. On the reverse strand q therefore moves down
                // by the length before the run is stored, and on the forward strand it moves up
                // afterwards.
                if (a.reverse) q -= len;
                a.runs.push_back(spine::align::Run{t, q, len});
                t += len + rng() % 30;
                if (!a.reverse) q += len;
                if (a.reverse) q -= static_cast<std::int64_t>(rng() % 30);
                else q += static_cast<std::int64_t>(rng() % 30);
            }
            // On the reverse strand the last run has the lowest genome 2 start, so checking that
            // one is enough to leave out alignments that fell below 0.
            if (a.runs.back().q >= 0) in.push_back(a);
        }
        OneToOne p(SegmentRules{1 + static_cast<std::int64_t>(rng() % 40), 1 + static_cast<std::int64_t>(rng() % 20)});
        p.add(in);
        // 1000 places are enough. The farthest end possible is 599 + 4 * (40 + 29) + 40 = 915 in
        // genome 2, and genome 1 starts lower.
        std::vector<int> used1(1000), used2(1000);
        for (const Segment& s : p.segments()) {
            ASSERT_LE(s.l1, s.r1);
            ASSERT_LE(s.l2, s.r2);
            // The counter is compared before it is raised, so the first segment on a base sees 0
            // and a second one sees 1 and fails. The bounds were checked above, otherwise a turned
            // segment would pass without being looked at.
            for (auto i = s.l1; i <= s.r1; ++i) ASSERT_EQ(used1[static_cast<std::size_t>(i)]++, 0) << trial;
            for (auto i = s.l2; i <= s.r2; ++i) ASSERT_EQ(used2[static_cast<std::size_t>(i)]++, 0) << trial;
        }
    }
}

TEST(SpineAlignSegments, EveryAlignedBaseLiesWithin100BpOfItsRowsLine) {
    // Long alignments whose small indels lean to one genome, so that uncut the
    // diagonal would wander by hundreds of bases: a row's straight line from
    // corner to corner must put every aligned base within 100 bp of its partner.
    std::mt19937 rng(11);
    for (int trial = 0; trial < 100; ++trial) {
        Alignment a;
        a.reverse = rng() & 1;
        a.score = 1;
        // Starting genome 2 at 100000 leaves room to walk down: 200 runs use at most 200 * (64 +
        // 14) = 15600 bases.
        std::int64_t t = 0, q = 100000;
        const bool leanTo2 = rng() & 1;
        for (int r = 0; r < 200; ++r) {
            const std::int64_t len = 5 + rng() % 60;
            // A gap is at most 14, or 15 with the odd extra base in genome 1, and so below the
            // cutting gap of 20. Any cut in this test comes from the drift of the diagonal, which
            // is what is tested.
            const std::int64_t gap = rng() % 15;
            if (a.reverse) q -= len;
            a.runs.push_back(spine::align::Run{t, q, len});
            t += len + (leanTo2 ? 0 : gap) + (r % 2 == 0 && rng() % 3 == 0 ? 1 : 0);
            const std::int64_t gap2 = leanTo2 ? gap : 0;
            q += a.reverse ? -gap2 : len + gap2;
        }
        // With a least length of 1 no segment is dropped, so every aligned base must be found in
        // some segment below.
        OneToOne p(SegmentRules{20, 1});
        p.add({a});
        const std::vector<Segment>& segs = p.segments();
        for (const spine::align::Run& r : a.runs) {
            for (std::int64_t i = 0; i < r.len; ++i) {
                const std::int64_t x = r.t + i + 1;  // 1-based, as the segments
                // On the reverse strand the run's first base in genome 1 faces its last in genome
                // 2. For a run at 0/100 of 50 bases, base 1 faces 150 and base 50 faces 101.
                const std::int64_t partner = (a.reverse ? r.q + r.len - 1 - i : r.q + i) + 1;
                // The segments come in the order they were taken, so the one holding x is searched
                // for instead of being followed along.
                auto s = std::find_if(segs.begin(), segs.end(),
                                      [&](const Segment& g) { return g.l1 <= x && x <= g.r1; });
                ASSERT_NE(s, segs.end()) << trial;
                // The slope is genome 2 bases per genome 1 base between the corners. A segment of
                // a single genome 1 base has no slope, and the check avoids a division by zero.
                const double k = s->r1 > s->l1 ? double(s->r2 - s->l2) / double(s->r1 - s->l1) : 0.0;
                // A reverse segment starts at r2 for l1 and falls from there, a forward one starts
                // at l2 and rises.
                const double at =
                    a.reverse ? double(s->r2) - double(x - s->l1) * k : double(s->l2) + double(x - s->l1) * k;
                ASSERT_LE(std::abs(at - double(partner)), 100.0) << "trial " << trial << " base " << x;
            }
        }
    }
}

TEST(SpineAlignSegments, BackboneFileInGenome2Order) {
    // Rows are sorted by their left end in genome 2: 1, 300, 900. The strand is written as minus
    // signs on the genome 1 ends; genome 2 ends stay positive, and so do the rows' left-to-right
    // order there.
    std::vector<Segment> segs = {{500, 600, 300, 400, true}, {1, 100, 900, 1000, false}, {200, 250, 1, 50, false}};
    std::string text;
    {
        spine::Output out(&text);
        writeBackbone(segs, out);
    }
    EXPECT_EQ(text,
              "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n"
              "200\t250\t1\t50\n"
              "-500\t-600\t300\t400\n"
              "1\t100\t900\t1000\n");
}

namespace {

struct PafSetup {
    Genome g1, g2;
    PafSetup() {
        // genome 1: a (100 bp), b (50 bp); genome 2: x (80 bp), y (40 bp)
        for (auto [g, recs] : {std::pair{&g1, std::vector<std::pair<const char*, int>>{{"a", 100}, {"b", 50}}},
                               std::pair{&g2, std::vector<std::pair<const char*, int>>{{"x", 80}, {"y", 40}}}}) {
            for (auto [name, len] : recs) {
                Record r;
                r.name = name;
                r.length = len;
                // Offsets add up per genome, so b starts at 100 in genome 1 and y at 80 in genome
                // 2. The expected runs below contain these offsets.
                r.offset = g->length;
                g->length += len;
                g->records.push_back(r);
            }
            // The names are indexed after the last record, so the index covers both; readPaf has
            // to find queries and targets by name.
            g->indexNames(nullptr);
        }
        // No such files exist. The paths are there for the messages, which name the genome a
        // record was looked for in.
        g1.path = "g1.fa";
        g2.path = "g2.fa";
    }
    // Returns the reader's verdict and, on failure, builds the message with a file name in front
    // of line and reason. out may hold alignments read before the faulty line, so the failing
    // cases look at the error alone.
    bool read(const std::string& text, std::vector<Alignment>& out, std::string& error) const {
        spine::LineReader in(text);
        PafProblem problem;
        if (readPaf(in, g1, g2, out, problem)) return true;
        error = "in.paf: line " + std::to_string(problem.line) + ": " + problem.what;
        return false;
    }
};

// Writes strand, score and the runs as genome 1 start, genome 2 start and length, 0-based along
// the whole genome, which shows the offsets that show() would hide behind segments.
std::string runsOf(const std::vector<Alignment>& as) {
    std::string s;
    for (const Alignment& a : as) {
        s += a.reverse ? "- " : "+ ";
        s += std::to_string(a.score) + ":";
        for (const Run& r : a.runs)
            s += " " + std::to_string(r.t) + "/" + std::to_string(r.q) + "/" + std::to_string(r.len);
        s += "\n";
    }
    return s;
}

}  // namespace

TEST(SpineAlignPaf, ReadsAlignmentsAsRunsInBothGenomes) {
    const PafSetup p;
    struct Case {
        const char* what;
        std::string line, want;
    };
    const Case cases[] = {
        {"forward, offsets of the second records", "y\t40\t0\t30\t+\tb\t50\t10\t40\t28\t30\t60\tcg:Z:30M\n",
         "+ 28: 110/80/30\n"},
        {"indels and =/X merged", "x\t80\t5\t35\t+\ta\t100\t0\t30\t30\t35\t60\tcg:Z:10=2X3=5I5D10M\n",
         "+ 30: 0/5/15 20/25/10\n"},
        {"reverse strand: the query runs backward from its end",
         "x\t80\t10\t30\t-\ta\t100\t50\t72\t18\t22\t60\tAS:i:15\tcg:Z:10M2D10M\n", "- 15: 50/20/10 62/10/10\n"},
        {"query in genome 1, target in genome 2: read the other way round",
         "a\t100\t0\t20\t+\tx\t80\t30\t52\t18\t22\t60\tcg:Z:10M2D10M\n", "+ 18: 0/30/10 10/42/10\n"},
        {"the other way round on the reverse strand", "a\t100\t0\t25\t-\tx\t80\t30\t50\t18\t25\t60\tcg:Z:10M5I10M\n",
         "- 18: 0/40/10 15/30/10\n"},
        {"unmapped query skipped", "x\t80\t0\t0\t*\t*\t0\t0\t0\t0\t0\t0\n", ""},
        {"zero-length operations are allowed and align nothing",
         "x\t80\t0\t8\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:0I5M0M2D0M3M0D\n", "+ 10: 0/0/5 7/5/3\n"},
        {"CRLF and a blank line", "\r\nx\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:10M\r\n", "+ 10: 0/0/10\n"},
    };
    // Where the query is in genome 1, runs are still listed by rising genome 1. For a at 0-25 on
    // the reverse strand with 10M5I10M, the CIGAR's first 10 bases are x 30-40 against a 15-25, so
    // this run comes second.
    for (const Case& c : cases) {
        std::vector<Alignment> out;
        std::string error;
        EXPECT_TRUE(p.read(c.line, out, error)) << c.what << ": " << error;
        EXPECT_EQ(runsOf(out), c.want) << c.what;
    }
}

TEST(SpineAlignPaf, RejectsLinesThatDoNotFitTheGenomes) {
    const PafSetup p;
    const std::string ok = "x\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:10M\n";
    struct Case {
        std::string text, want;
    };
    // The CIGAR has to use up both ranges exactly: of 10 bases, 11M is too long and 9M too short.
    // A length of twenty nines does not fit into 64 bits and is refused as malformed instead of
    // wrapping round. Names and lengths are checked against the genomes, since an alignment made
    // from other files would give plausible but wrong positions.
    const Case cases[] = {
        {"x\t80\t0\n", "in.paf: line 1: not a PAF line (expected at least 12 tab-separated fields, found 3)"},
        {ok + "x\t80\tA\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:10M\n",
         "in.paf: line 2: query start 'A' is not a whole number"},
        {"x\t80\t0\t10\t+\ta\t100\t0\t10\t-1\t10\t60\tcg:Z:10M\n",
         "in.paf: line 1: number of matching bases '-1' is not a whole number"},
        {"x\t80\t0\t10\t?\ta\t100\t0\t10\t10\t10\t60\tcg:Z:10M\n", "in.paf: line 1: strand '?' is neither '+' nor '-'"},
        {"x\t80\t20\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:10M\n",
         "in.paf: line 1: aligned range lies outside its record (start > end or end > length)"},
        {"x\t80\t0\t10\t+\ta\t100\t0\t101\t10\t10\t60\tcg:Z:10M\n",
         "in.paf: line 1: aligned range lies outside its record (start > end or end > length)"},
        {"z\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:10M\n", "in.paf: line 1: query 'z' is not a record of g2.fa"},
        {"x\t80\t0\t10\t+\tq\t100\t0\t10\t10\t10\t60\tcg:Z:10M\n", "in.paf: line 1: target 'q' is not a record of g1.fa"},
        {"x\t80\t0\t10\t+\ty\t40\t0\t10\t10\t10\t60\tcg:Z:10M\n",
         "in.paf: line 1: target 'y' is not a record of g1.fa (it is one of g2.fa, but query 'x' is not one of g1.fa)"},
        {"x\t81\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:10M\n",
         "in.paf: line 1: record 'x' has length 81 here but 80 in g2.fa (alignments and genomes do not belong together)"},
        {"x\t80\t0\t10\t+\ta\t99\t0\t10\t10\t10\t60\tcg:Z:10M\n",
         "in.paf: line 1: record 'a' has length 99 here but 100 in g1.fa (alignments and genomes do not belong together)"},
        {"x\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcs:Z::10\n",
         "in.paf: line 1: no cg:Z CIGAR tag (minimap2 writes it with -c)"},
        {"x\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tAS:i:x\tcg:Z:10M\n",
         "in.paf: line 1: AS:i tag 'x' is not a whole number"},
        {"x\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:10S\n",
         "in.paf: line 1: CIGAR operation 'S' is not one of M, =, X, I, D, N"},
        {"x\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:M10\n",
         "in.paf: line 1: CIGAR 'M10' is not a list of lengths and operations"},
        {"x\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:10\n",
         "in.paf: line 1: CIGAR '10' is not a list of lengths and operations"},
        {"x\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:-10M\n",
         "in.paf: line 1: CIGAR '-10M' is not a list of lengths and operations"},
        {"x\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:11M\n",
         "in.paf: line 1: CIGAR '11M' reaches beyond the aligned range"},
        {"x\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:9M\n",
         "in.paf: line 1: CIGAR '9M' does not cover the aligned range"},
        {"x\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60\tcg:Z:99999999999999999999M\n",
         "in.paf: line 1: CIGAR '99999999999999999999M' is not a list of lengths and operations"},
    };
    for (const Case& c : cases) {
        std::vector<Alignment> out;
        std::string error;
        EXPECT_FALSE(p.read(c.text, out, error)) << c.text;
        EXPECT_EQ(error, c.want) << c.text;
    }
}

TEST(SpineAlignPaf, AcceptsManyTags) {
    const PafSetup p;
    std::string line = "x\t80\t0\t10\t+\ta\t100\t0\t10\t10\t10\t60";
    // The CIGAR tag becomes field 12 + 100 + 1 = 113, so a reader that kept a fixed, small number
    // of fields would report it as missing.
    for (int i = 0; i < 100; ++i) line += "\tzz:i:" + std::to_string(i);
    line += "\tcg:Z:10M\n";
    std::vector<Alignment> out;
    std::string error;
    EXPECT_TRUE(p.read(line, out, error)) << error;
    EXPECT_EQ(runsOf(out), "+ 10: 0/0/10\n");
}

TEST(SpineAlignOptions, ParsesTheCommandLine) {
    struct Case {
        std::vector<const char*> args;
        std::string want;  // preset threads gap len paf g1 g2, or the error
    };
    // Defaults show as "auto 0 15 30 -": preset, threads, gap, length and no PAF file. Values may
    // follow as the next argument or behind "=", and -t also takes them attached. After "--" a
    // leading dash no longer makes an option, and a lone "-" is an operand. Options may stand
    // between and after the operands.
    const Case cases[] = {
        {{"a", "b"}, "auto 0 15 30 - a b"},
        {{"--preset", "asm5", "-t", "3", "a", "b"}, "asm5 3 15 30 - a b"},
        {{"--preset=distant", "a", "b"}, "distant 0 15 30 - a b"},
        {{"a", "--preset", "near", "b"}, "near 0 15 30 - a b"},
        {{"-t4", "--min-gap=7", "a", "--min-len", "9", "b"}, "auto 4 7 9 - a b"},
        {{"--paf", "x.paf", "a", "b"}, "auto 0 15 30 x.paf a b"},
        {{"--paf=x.paf", "a", "b"}, "auto 0 15 30 x.paf a b"},
        {{"--", "-a", "b"}, "auto 0 15 30 - -a b"},
        {{"-", "b"}, "auto 0 15 30 - - b"},
        {{"a"}, "ERR missing GENOME2"},
        {{"a", "b", "c"}, "ERR extra operand 'c'"},
        {{"--preset", "map-ont", "a", "b"}, "ERR --preset must be auto, near, distant, asm5, asm10 or asm20, not 'map-ont'"},
        {{"-t", "0", "a", "b"}, "ERR --threads must be a whole number from 1 to 1024, not '0'"},
        {{"--threads", "x", "a", "b"}, "ERR --threads must be a whole number from 1 to 1024, not 'x'"},
        {{"--min-gap", "0", "a", "b"}, "ERR --min-gap must be a positive whole number, not '0'"},
        {{"--min-len=-5", "a", "b"}, "ERR --min-len must be a positive whole number, not '-5'"},
        {{"a", "b", "--min-len"}, "ERR option --min-len needs a value"},
        {{"--paf=", "a", "b"}, "ERR --paf needs a file name"},
        {{"-x", "a", "b"}, "ERR unknown option '-x'"},
        {{"--each", "list", "a"}, "auto 0 15 30 - a - each list"},
        {{"a", "--each=list", "-t", "2"}, "auto 2 15 30 - a - each list"},
        {{"--each", "list", "a", "b"}, "ERR extra operand 'b' (with --each, LIST names the genomes 2)"},
        {{"--each", "list", "--paf", "x.paf", "a"}, "ERR --paf converts the alignments of one pair: it cannot go with --each"},
        {{"--each=", "a"}, "ERR --each needs a file name"},
        {{"--each", "list"}, "ERR missing GENOME1"},
        {{"--preset5", "a", "b"}, "ERR unknown option '--preset5'"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string got;
        const auto r = spine::testing::capture([&](spine::Output& out, spine::Output& err) {
            const auto status = parseOptions(c.args, o, out, err);
            // An empty result means the options are usable and the program should go on; a value
            // is the status to stop with. -1 stands for the first, as no exit status is negative.
            return status ? *status : -1;
        });
        // On an error, the text between the 12 characters of "spineAlign: " and the first line
        // feed is kept, which drops the usage text that follows. On success err is not looked at.
        if (r.status == -1)
            got = o.preset + " " + std::to_string(o.threads) + " " + std::to_string(o.minGap) + " " +
                  std::to_string(o.minLen) + " " + (o.paf ? o.paf : "-") + " " + o.genome1 + " " +
                  (o.genome2 ? o.genome2 : "-") + (o.each ? std::string(" each ") + o.each : "");
        else
            got = "ERR " + r.err.substr(std::string("spineAlign: ").size(), r.err.find('\n') - 12);
        EXPECT_EQ(got, c.want);
    }
}

TEST(SpineAlignRun, ConvertsPafAgainstIndexes) {
    Scratch dir;
    const std::string g1 = dir.write("g1.fai", "chr\t1000\t5\t60\t61\nplasmid\t200\t1100\t60\t61\n");
    // The second index has names and lengths alone: converting a PAF needs no sequences, and the
    // further columns of the first index are not needed either.
    const std::string g2 = dir.write("g2.fai", "c1\t600\nc2\t700\n");
    const std::string paf = dir.write("a.paf",
                                      "c2\t700\t0\t300\t-\tchr\t1000\t100\t400\t290\t300\t60\tcg:Z:300M\n"
                                      "c1\t600\t0\t150\t+\tplasmid\t200\t10\t160\t150\t150\t60\tcg:Z:150M\n"
                                      "c1\t600\t200\t600\t+\tchr\t1000\t500\t900\t390\t400\t60\tcg:Z:100M25I25D275M\n");
    // The gap of 20 is below the 25I25D of the third alignment, so it is cut: 100 bases at
    // 501/201, then 25 skipped in both, and 275 bases from 626/326. c2 starts at 600 in genome 2,
    // so its reverse alignment ends up last, at 601-900.
    const auto r = runAlign({"--paf", paf.c_str(), "--min-gap", "20", g1.c_str(), g2.c_str()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n"
              "1011\t1160\t1\t150\n"
              "501\t600\t201\t300\n"
              "626\t900\t326\t600\n"
              "-101\t-400\t601\t900\n");
}

TEST(SpineAlignRun, FailsWithAMessageAndNoOutput) {
    Scratch dir;
    // The same file serves as both genomes, since the runs fail before any result would matter.
    const std::string fa = dir.write("g.fa", ">r\n" + randomDna(500, 1) + "\n");
    const std::string dup = dir.write("dup.fai", "r\t10\nr\t20\n");
    const std::string paf = dir.write("bad.paf", "r\t500\t0\t10\t+\tr\t500\t0\t10\t10\t10\t60\n");
    const std::string d = dir.dir(), noFa = d + "/none.fa", noPaf = d + "/none.paf";
    struct Case {
        std::vector<const char*> args;
        std::string err;
    };
    // Faults in a file give one line that names the file, and the line in it where there is one,
    // without the usage text. An index is enough with --paf but not for aligning, which needs the
    // bases.
    const Case cases[] = {
        {{fa.c_str(), noFa.c_str()}, "spineAlign: cannot open " + d + "/none.fa: No such file or directory\n"},
        {{"--paf", noPaf.c_str(), fa.c_str(), fa.c_str()},
         "spineAlign: cannot open " + d + "/none.paf: No such file or directory\n"},
        {{"--paf", paf.c_str(), fa.c_str(), dup.c_str()},
         "spineAlign: " + dup + ": line 2: record name 'r' given twice (first at line 1)\n"},
        {{"--paf", paf.c_str(), fa.c_str(), fa.c_str()},
         "spineAlign: " + paf + ": line 1: no cg:Z CIGAR tag (minimap2 writes it with -c)\n"},
        {{fa.c_str(), dup.c_str()},
         "spineAlign: " + dup +
             ": a FASTA index holds the records' names and lengths, not their sequences: give the FASTA file\n"},
    };
    for (const Case& c : cases) {
        const auto r = runAlign(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    // A wrong command line is answered with the reason and the usage on standard error and status
    // 1. When the usage is asked for, it goes to standard output with status 0.
    const auto u = runAlign({fa.c_str()});
    EXPECT_EQ(u.status, 1);
    EXPECT_EQ(u.out, "");
    EXPECT_EQ(u.err, "spineAlign: missing GENOME2\n" + usage());
    const auto h = runAlign({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out, usage());
}

TEST(SpineAlignRun, FindsAnInversionAMovedPieceAndTheOrigin) {
    // Genome 2: genome 1 opened at 30 kb, with a 3 kb piece inverted and an
    // 8 kb piece moved. Coordinates below are 1-based.
    const std::string g = randomDna(60000, 11);
    const std::string a = g.substr(0, 10000), inv = g.substr(10000, 3000), b = g.substr(13000, 17000),
                      moved = g.substr(30000, 8000), c = g.substr(38000);
    // genome 2 = c (38001..60000) + a + revcomp(inv) + b + moved(as it was, now after b... placed first)
    const std::string g2 = c + moved + a + revcomp(inv) + b;
    Scratch dir;
    const std::string f1 = dir.write("g1.fa", fasta({{"one", g}}));
    // Genome 2 is compressed, so this run also covers reading gzip.
    const std::string f2 = dir.writeGzip("g2.fa.gz", fasta({{"two", g2}}));
    const auto r = runAlign({"-t", "2", f1.c_str(), f2.c_str()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Where a piece ends, the next bases may match by chance: ends may move a
    // few bases.
    const std::vector<std::array<std::int64_t, 4>> want = {{38001, 60000, 1, 22000},
                                                           {30001, 38000, 22001, 30000},
                                                           {1, 10000, 30001, 40000},
                                                           {-10001, -13000, 40001, 43000},
                                                           {13001, 30000, 43001, 60000}};
    spine::LineReader in(r.out);
    std::string_view line;
    ASSERT_EQ(in.next(line), spine::LineReader::Status::Line);
    EXPECT_EQ(line, "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend");
    for (const auto& w : want) {
        ASSERT_EQ(in.next(line), spine::LineReader::Status::Line) << r.out;
        // The array starts as zeros, so a row with too few numbers fails the comparison instead of
        // using leftovers from the row before.
        std::array<std::int64_t, 4> got{};
        std::istringstream(std::string(line)) >> got[0] >> got[1] >> got[2] >> got[3];
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(static_cast<double>(got[i]), static_cast<double>(w[i]), 3) << r.out;
    }
    // No further row may follow: a chance hit reported beside the five pieces would be an error
    // too.
    EXPECT_EQ(in.next(line), spine::LineReader::Status::End) << r.out;
}

namespace {

// Genome 1 mutated at a pairwise rate: substitutions, and one in ten of the
// changes an indel of 1 to 5 bases, as the genomes of one genus differ.
std::string diverge(const std::string& g, double rate, unsigned seed) {
    // mt19937 gives the same numbers everywhere, but the standard leaves the algorithm of
    // uniform_real_distribution open. The exact changes may therefore differ between standard
    // libraries.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::string out;
    out.reserve(g.size() + g.size() / 10);
    for (std::size_t i = 0; i < g.size(); ++i) {
        // Most bases are copied. The rate is the chance that a change starts at a base, so 0.01
        // gives about one change in 100 bases.
        if (u(rng) >= rate) {
            out += g[i];
            continue;
        }
        const double kind = u(rng);
        if (kind < 0.9) {
            // Moving 1 to 3 places round the four letters never comes back to the same one, so a
            // substitution always changes the base. From G (2), a step of 3 gives (2 + 3) % 4 = 1,
            // which is C.
            out += "ACGT"[(std::string_view("ACGT").find(g[i]) + 1 + rng() % 3) % 4];
        } else if (kind < 0.95) {
            out += g[i];
            // An insertion keeps the base and puts 1 to 5 random ones behind it.
            for (auto n = 1 + rng() % 5; n > 0; --n) out += "ACGT"[rng() & 3];
        } else {
            i += rng() % 5;  // this base and up to four more are deleted
        }
    }
    return out;
}

Genome genomeOf(std::string seq) {
    Genome g;
    Record r;
    r.name = "r";
    // The length has to be read before the sequence is moved into the genome, after which seq no
    // longer holds it. The single record starts at offset 0, so positions in the record and in the
    // genome are the same.
    r.length = static_cast<std::int64_t>(seq.size());
    g.records.push_back(r);
    g.sequences.push_back(std::move(seq));
    g.length = g.records[0].length;
    return g;
}

}  // namespace

TEST(SpineAlignMapper, EstimatesTheDivergence) {
    // The estimate decides between the near and the distant preset, so it must
    // put genomes on the right side of kDistantFrom, and say -1 when nothing
    // chains.
    const std::string g = randomDna(200000, 5);
    const Genome g1 = genomeOf(g);
    Mapper near;
    std::string error;
    ASSERT_TRUE(near.init(g1, MapSettings{"near", 2}, &error)) << error;
    struct Case {
        double rate, lo, hi;
    };
    // The three lower rates need bounds around the estimate alone; for 0.15 the lower bound is
    // kDistantFrom itself, since an estimate below it would send such a genome to the near preset.
    for (const Case& c : {Case{0.001, 0, 0.01}, Case{0.03, 0.015, 0.05}, Case{0.06, 0.04, 0.09},
                          Case{0.15, kDistantFrom, 0.3}}) {
        const double e = near.estimateDivergence(genomeOf(diverge(g, c.rate, 9))).divergence;
        EXPECT_GE(e, c.lo) << c.rate;
        EXPECT_LE(e, c.hi) << c.rate;
    }
    // The other seed gives a sequence unrelated to genome 1. -1 cannot be mistaken for a
    // divergence, which is never negative.
    EXPECT_EQ(near.estimateDivergence(genomeOf(randomDna(200000, 6))).divergence, -1);
    // The distant preset's chains decide whether auto aligns at all: over most
    // of the windows 30% apart, over almost none of unrelated genomes.
    Mapper distant;
    ASSERT_TRUE(distant.init(g1, MapSettings{"distant", 2}, &error)) << error;
    // Here the covered share is tested, not the divergence: 30% apart has to reach
    // kDistantCoverage and unrelated sequence has to stay under it, so the limit separates the two
    // with this preset.
    EXPECT_GE(distant.estimateDivergence(genomeOf(diverge(g, 0.30, 9))).covered, kDistantCoverage);
    EXPECT_LT(distant.estimateDivergence(genomeOf(randomDna(200000, 6))).covered, kDistantCoverage);
}

TEST(SpineAlignRun, AlignsGenomesAQuarterApart) {
    // 25% divergence: the asm presets align none of it; the default finds the
    // genome, the 3 kb inversion and the moved piece.
    const std::string g = randomDna(60000, 21);
    const std::string a = g.substr(0, 10000), inv = g.substr(10000, 3000), b = g.substr(13000, 17000),
                      moved = g.substr(30000, 8000), c = g.substr(38000);
    // The changes are applied after the pieces were rearranged, so they also fall across the
    // joints, and the indels move the later pieces away from round positions. That is why bases
    // are counted below instead of comparing row ends.
    const std::string g2 = diverge(c + moved + a + revcomp(inv) + b, 0.25, 22);
    Scratch dir;
    const std::string f1 = dir.write("g1.fa", fasta({{"one", g}}));
    const std::string f2 = dir.write("g2.fa", fasta({{"two", g2}}));
    const auto r = runAlign({"-t", "2", f1.c_str(), f2.c_str()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Genome-1 bases in rows of the right strand over their true place (within
    // 500 bp: indels shift genome 2 as it goes).
    std::int64_t forward = 0, reverse = 0;
    spine::LineReader in(r.out);
    std::string_view line;
    ASSERT_EQ(in.next(line), spine::LineReader::Status::Line);
    while (in.next(line) == spine::LineReader::Status::Line) {
        std::int64_t l1 = 0, r1 = 0, l2 = 0, r2 = 0;
        std::istringstream(std::string(line)) >> l1 >> r1 >> l2 >> r2;
        // Reverse rows have minus signs on both ends, so the length is -r1 + l1 + 1: -10001 to
        // -13000 gives 13000 - 10001 + 1 = 3000. Rows that leave the inverted piece by more than
        // 500 bp are not counted.
        if (l1 < 0 && -l1 > 10000 - 500 && -r1 <= 13000 + 500) reverse += -r1 + l1 + 1;
        if (l1 > 0) forward += r1 - l1 + 1;
    }
    // The inversion has 3000 bases and the rest 57000, so about nine tenths have to be found in
    // each. The exact ends are left to the aligner.
    EXPECT_GE(reverse, 2700) << r.out;
    EXPECT_GE(forward, 50000) << r.out;
}

TEST(SpineAlignRun, SaysWhenLittleIsAligned) {
    // Unrelated genomes: a header alone, exit status 0, and a warning that
    // says how much and what to try.
    Scratch dir;
    const std::string f1 = dir.write("g1.fa", fasta({{"one", randomDna(30000, 31)}}));
    const std::string f2 = dir.write("g2.fa", fasta({{"two", randomDna(20000, 32)}}));
    const auto r = runAlign({"-t", "1", f1.c_str(), f2.c_str()});
    // Finding nothing in common is a result and not a failure: the file is still a valid backbone
    // with its header, and the doubt goes to standard error.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n");
    // auto does not try: the distant preset's seeds chain over too little.
    EXPECT_EQ(r.err,
              "spineAlign: warning: only 0.0% of genome 2 (0 of 20000 bp) is aligned to genome 1: the chains of their "
              "seeds cover too little to align them (the genomes share little, or lie further apart than minimap2 "
              "aligns); --preset distant aligns what they share, at several times the cost, and progressiveMauve "
              "aligns more distant genomes\n");
    // Naming the preset forces the alignment that auto skipped. The output is the same, but the
    // advice changes, because the preset suggested before is now the one in use.
    const auto d = runAlign({"-t", "1", "--preset", "distant", f1.c_str(), f2.c_str()});
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.out, r.out);
    EXPECT_EQ(d.err,
              "spineAlign: warning: only 0.0% of genome 2 (0 of 20000 bp) is aligned to genome 1: the genomes share "
              "little, or lie further apart than minimap2 aligns (about 30% of the bases differing); progressiveMauve "
              "aligns more distant genomes, and spineOrient and spineClean read its backbone file\n");
    // The asm presets are made for closer genomes, so here the message points to the distant
    // preset instead of another program.
    const auto p = runAlign({"-t", "1", "--preset", "asm20", f1.c_str(), f2.c_str()});
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.err, "spineAlign: warning: only 0.0% of genome 2 (0 of 20000 bp) is aligned to genome 1; try --preset "
                     "distant\n");
}

TEST(SpineAlignMapper, LeftoversKeepTheirPlace) {
    // Two records of 300 and 200 bases, taken: 0-100 and 250-350 (across the
    // records): left are 100-250 of the first record and 350-500 (50-200 of the
    // second), each a record at its own offset, under a name of its own.
    Genome g;
    for (auto [name, seq] : {std::pair{"a", randomDna(300, 1)}, std::pair{"b", randomDna(200, 2)}}) {
        Record r;
        r.name = name;
        r.length = static_cast<std::int64_t>(seq.size());
        r.offset = g.length;
        g.length += r.length;
        g.records.push_back(r);
        g.sequences.push_back(seq);
    }
    IntervalSet taken;
    taken.add(0, 100);
    taken.add(250, 350);
    // The least length of 100 is met by both leftovers, which have 150 bases each. The taken
    // 250-350 crosses the border at 300, so it shortens the end of a and the start of b.
    const Genome rest = untakenGenome(g, taken, 100);
    ASSERT_EQ(rest.records.size(), 2u);
    // The name carries the 1-based start within the record: 100 bases are gone from a, so the rest
    // starts at 101. It keeps two leftovers of one record apart.
    EXPECT_EQ(rest.records[0].name, "a:101");
    EXPECT_EQ(rest.records[0].offset, 100);
    EXPECT_EQ(rest.sequences[0], g.sequences[0].substr(100, 150));
    EXPECT_EQ(rest.records[1].name, "b:51");
    EXPECT_EQ(rest.records[1].offset, 350);
    EXPECT_EQ(rest.sequences[1], g.sequences[1].substr(50, 150));
    // length counts the bases that are left, 150 + 150, while the offsets still count along the
    // whole genome. They are no running sum here: 350 is already past this length.
    EXPECT_EQ(rest.length, 300);
    // One base more than the leftovers have, and no record remains.
    EXPECT_TRUE(untakenGenome(g, taken, 151).records.empty());
}

namespace {

// A file that does not exist gives an empty string, the same as an empty file. Where the
// difference matters, the tests ask fs::exists.
std::string slurpFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(SpineAlignEach, WritesWhatEachPairRunWrites) {
    // Genome 1 and genomes 2 of every kind auto meets: near (the near index),
    // a draft in contigs, one a quarter apart (the distant index, built for
    // it and kept for the next), an unrelated one (too far: a warning), and
    // between them one that does not exist and one that is no genome. Each
    // OUTPUT must hold the bytes of the one-pair run, the warnings must be
    // those of the one-pair runs naming their genome 2, the bad genomes must
    // leave no OUTPUT and not stop the rest, and the threads change nothing.
    const std::string g = randomDna(60000, 41);
    // Genome 1 with the 4000 bases from 20000 turned round; the draft and the two distant genomes
    // are made from it, so they all contain an inversion to find.
    const std::string moved = g.substr(0, 20000) + revcomp(g.substr(20000, 4000)) + g.substr(24000);
    // Genome 1 opened at 30000 and joined at its old ends, then 1% changed.
    const std::string near = diverge(g.substr(30000) + g.substr(0, 30000), 0.01, 42);
    const std::string far = diverge(moved, 0.25, 43);
    Scratch dir;
    const std::string f1 = dir.write("g1.fa", fasta({{"one", g}}));
    const std::vector<std::pair<std::string, std::string>> genomes = {
        {"near.fa.gz", fasta({{"near", near}})},
        {"none.fa", ""},
        {"draft.fa", fasta({{"c1", moved.substr(0, 15000)},
                            {"c2", revcomp(moved.substr(15000, 25000))},
                            {"c3", moved.substr(40000, 19000)}})},
        {"far.fa", fasta({{"far", far}})},
        {"text.fa", "no genome\n"},
        {"far2.fa", fasta({{"far2", diverge(moved, 0.22, 44)}})},
        {"unrelated.fa", fasta({{"u", randomDna(20000, 45)}})},
    };
    std::string list = "# genome 2\toutput\n\n";
    // Empty bytes mark the genome that must not exist, so no file is written for it. Its line
    // still goes into the list, in the middle, so that the pairs after it show that the run went
    // on.
    for (const auto& [name, bytes] : genomes) {
        if (name == "near.fa.gz") dir.writeGzip(name, bytes);
        else if (!bytes.empty()) dir.write(name, bytes);
        list += dir.dir() + "/" + name + "\t" + dir.dir() + "/" + name + ".backbone\n";
    }
    const std::string listFile = dir.write("list", list);
    std::string want;
    for (const char* threads : {"1", "2"}) {
        const auto r = runAlign({"-t", threads, "--each", listFile.c_str(), f1.c_str()});
        // One failed pair makes the status of the whole run 1, even though the other pairs were
        // written.
        EXPECT_EQ(r.status, 1) << threads;
        EXPECT_EQ(r.out, "");
        std::string err;
        for (const auto& [name, bytes] : genomes) {
            const std::string path = dir.dir() + "/" + name, out = path + ".backbone";
            // The one-pair run is the model for everything compared here: the status, the file's
            // bytes and the messages.
            const auto one = runAlign({"-t", threads, f1.c_str(), path.c_str()});
            if (one.status != 0) {
                EXPECT_FALSE(fs::exists(out)) << out;
                // The message of a failed pair already names the file, so it is expected
                // unchanged.
                err += one.err;
                continue;
            }
            EXPECT_EQ(slurpFile(out), one.out) << name << " -t " << threads;
            // A header and rows: each genome but the unrelated one aligns.
            EXPECT_GE(std::count(one.out.begin(), one.out.end(), '\n'), name == "unrelated.fa" ? 1 : 3) << name;
            const std::string lead = "spineAlign: ";
            // Walks over the warnings line by line and puts the genome's path behind "spineAlign:
            // " in each. With --each, a warning about "genome 2" would not say which of the list's
            // genomes is meant.
            for (std::size_t at = 0; at < one.err.size();) {
                const std::size_t end = one.err.find('\n', at) + 1;
                err += lead + path + ": " + one.err.substr(at + lead.size(), end - at - lead.size());
                at = end;
            }
            // The file is removed before the next round, so each thread count has to write its own
            // and cannot pass on the old one.
            fs::remove(out);
        }
        EXPECT_EQ(r.err, err) << threads;
        EXPECT_NE(err.find("text.fa: line 1: not a genome file"), std::string::npos) << err;
        EXPECT_NE(err.find("unrelated.fa: warning: only 0.0% of genome 2"), std::string::npos) << err;
        // The first round's messages are kept and the second round's have to equal them, in list
        // order, whichever pair finished first.
        if (want.empty()) want = r.err;
        EXPECT_EQ(r.err, want);
    }
}

TEST(SpineAlignEach, RefusesABadListBeforeAnyWork) {
    // A list that cannot be used stops the run before genome 1 is read (it
    // does not exist here) and before any OUTPUT is written.
    Scratch dir;
    const std::string g2 = dir.write("g2.fa", fasta({{"two", randomDna(1000, 2)}}));
    // If the program read genome 1 before it had checked the list, the message would be about this
    // missing file and the comparison would fail.
    const std::string d = dir.dir(), noGenome = d + "/none.fa";
    // Relative paths: the list is refused before any of them is opened.
    struct Case {
        std::string list;
        std::string err;  // after "spineAlign: LIST"
    };
    const std::string bad = ": line 3: expected GENOME2, OUTPUT and optionally REPEATS separated by tabs\n";
    const Case cases[] = {
        {"# a\ng2.fa\tout1\ng2.fa out2\n", bad},
        {"# a\ng2.fa\tout1\n\tout2\n", bad},
        {"# a\ng2.fa\tout1\ng2.fa\t\n", bad},
        {"# a\ng2.fa\tout1\ng2.fa\tout2\t\n", bad},
        {"# a\ng2.fa\tout1\ng2.fa\tout2\trep2\textra\n", bad},
        {"g2.fa\tout1\n\ng2.fa\tout1\n", ": line 3: OUTPUT out1 named twice (first at line 1)\n"},
        // a repeat table may not overwrite another pair's file of either kind
        {"g2.fa\tout1\trep1\n\ng2.fa\tout2\trep1\n", ": line 3: REPEATS rep1 named twice (first at line 1)\n"},
        {"g2.fa\tout1\trep1\n\ng2.fa\trep1\n", ": line 3: OUTPUT rep1 named twice (first at line 1)\n"},
        {"g2.fa\tout1\tout1\n", ": line 1: REPEATS out1 named twice (first at line 1)\n"},
        {"# nothing\n  \n", ": names no GENOME2\n"},
        {"", ": names no GENOME2\n"},
    };
    for (const Case& c : cases) {
        const std::string listFile = dir.write("list", c.list);
        const auto r = runAlign({"--each", listFile.c_str(), noGenome.c_str()});
        EXPECT_EQ(r.status, 1) << c.list;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "spineAlign: " + listFile + c.err) << c.list;
        // out1 stands in a correct line before the faulty one. It must not exist afterwards, which
        // shows that no pair is started until the whole list has been read.
        EXPECT_FALSE(fs::exists("out1"));
    }
    const std::string missing = d + "/no-list";
    // Here genome 1 does exist, so the missing list is the one thing to report.
    const auto r = runAlign({"--each", missing.c_str(), g2.c_str()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "spineAlign: cannot open " + missing + ": No such file or directory\n");
}

TEST(SpineAlignPieces, CutLongRecordsAlikeForAnyThreads) {
    // The pieces depend on the record lengths alone: a record up to kPiece is
    // one query, a longer one pieces of equal steps, each overlapping the next
    // by kPieceOverlap, the last ending at the record's end.
    Genome g;
    // The lengths sit at the limits: exactly one piece, one base more, almost five pieces, and a
    // tiny record. The offsets are not set, as the cutting does not use them.
    for (std::int64_t len : {kPiece, kPiece + 1, 5 * kPiece - 7, std::int64_t{10}}) {
        Record r;
        r.length = len;
        g.records.push_back(r);
    }
    std::string got;
    for (const Query& q : firstPassQueries(g))
        got += std::to_string(q.record) + ":" + std::to_string(q.from) + "-" + std::to_string(q.to) + " ";
    // The step is the length divided by the number of pieces, rounded up: (n + k - 1) / k. For
    // kPiece + 1 bases that is (kPiece + 2) / 2, so two pieces of about half a piece each, not a
    // full one and one of a single base.
    const std::int64_t p = kPiece, o = kPieceOverlap, half = (p + 2) / 2, fifth = (5 * p - 7 + 4) / 5;
    std::string want = "0:0-" + std::to_string(p) + " 1:0-" + std::to_string(half + o) + " 1:" +
                       std::to_string(half) + "-" + std::to_string(p + 1) + " ";
    // Each piece runs kPieceOverlap past the start of the next. For the last one this would pass
    // the record's end, so it is cut off there.
    for (int i = 0; i < 5; ++i)
        want += "2:" + std::to_string(i * fifth) + "-" + std::to_string(std::min(5 * p - 7, (i + 1) * fifth + o)) + " ";
    want += "3:0-10 ";
    EXPECT_EQ(got, want);
}

TEST(SpineAlignPieces, JoinedPiecesAlignAsTheWholeRecord) {
    // A one-record genome 2 of 700 kb, 2% apart, with an inversion and a
    // moved piece across piece boundaries: the pieces' hits, joined, give the
    // segments of the whole record mapped as one query, and the program
    // writes the same bytes on 1, 2 and 4 threads.
    const std::string g = randomDna(700000, 51);
    // The parts are 230000, 60000 turned, 300000 and 110000 bases, 700000 in all, so genome 1's
    // last part is moved in front of the 110000 that preceded it.
    const std::string g2 = diverge(g.substr(0, 230000) + revcomp(g.substr(230000, 60000)) + g.substr(400000) +
                                       g.substr(290000, 110000),
                                   0.02, 52);
    const Genome g1 = genomeOf(g), two = genomeOf(g2);
    Mapper mapper;
    std::string error;
    ASSERT_TRUE(mapper.init(g1, MapSettings{"near", 2}, &error)) << error;
    const std::vector<Query> pieces = firstPassQueries(two);
    // If the limits for cutting changed so that this record was one query, the test below would
    // compare a thing with itself; three pieces rule that out.
    ASSERT_EQ(pieces.size(), 3u);
    OneToOne joined(SegmentRules{15, 30}), whole(SegmentRules{15, 30});
    // mapEach keeps the hits apart by query, in the order of pieces, because joinPieces has to
    // know which piece a hit came from. Both ways then pass through the same rules, so a
    // difference can only come from cutting and joining.
    joined.add(joinPieces(pieces, mapper.mapEach(two, pieces), two));
    whole.add(mapper.map(two, {Query{0, 0, two.records[0].length}}));
    EXPECT_EQ(show(joined.segments()), show(whole.segments()));
    // Two empty results would be equal as well. At least three segments are needed to show the
    // inversion and the moved piece between their neighbours.
    EXPECT_GE(joined.segments().size(), 3u);

    Scratch dir;
    const std::string f1 = dir.write("g1.fa", fasta({{"one", g}}));
    const std::string f2 = dir.write("g2.fa", fasta({{"two", g2}}));
    const auto one = runAlign({"-t", "1", f1.c_str(), f2.c_str()});
    ASSERT_EQ(one.status, 0) << one.err;
    // Threads may finish in any order, yet the bytes must not depend on it.
    for (const char* t : {"2", "4"}) EXPECT_EQ(runAlign({"-t", t, f1.c_str(), f2.c_str()}).out, one.out) << t;
}

TEST(SpineAlignPieces, JoinsAtABaseAlignedAlike) {
    // Forward: hits of the left and the right piece over the overlap (genome
    // 2 from 100) on one diagonal become one alignment, the left's runs up to
    // the middle of their common stretch, the right's from it. Reverse: the
    // right piece's hit comes first in genome 1. Hits that align no base
    // alike, or lie on other strands, stay as they are.
    Genome g2;
    Record r;
    r.length = 300;
    g2.records.push_back(r);
    // The pieces share 100-150 of genome 2, the only stretch where a left hit and a right hit can
    // align the same base.
    const std::vector<Query> pieces = {Query{0, 0, 150}, Query{0, 100, 300}};
    // Shows the raw runs and not segments, so that it is visible where the join was made and that
    // touching runs were merged.
    auto runs = [](const std::vector<Alignment>& as) {
        std::string s;
        for (const Alignment& a : as) {
            s += std::string(a.reverse ? "-" : "+") + std::to_string(a.score) + ":";
            for (const spine::align::Run& x : a.runs)
                s += " " + std::to_string(x.t) + "/" + std::to_string(x.q) + "/" + std::to_string(x.len);
            s += "\n";
        }
        return s;
    };
    // Forward: left 1000/0/60, 1065/65/85 (to 150); right 1100/100/40, 1145/145/155.
    // Alike: [1100, 1140) in genome 1, cut at 1120. Scores: 150 * 115/145 and
    // 200 * 175/195.
    const std::vector<std::vector<Alignment>> forward = {
        {aln(false, 150, {{1000, 0, 60}, {1065, 65, 85}}), aln(false, 40, {{5000, 110, 40}})},
        {aln(false, 200, {{1100, 100, 40}, {1145, 145, 155}}), aln(true, 30, {{7000, 120, 30}})}};
    // Up to the cut at 1120 the left hit keeps 60 + 55 of its 145 bases, and the right keeps 20 +
    // 155 of its 195. The shares of the scores are rounded down one by one: 118 + 179 = 297. The
    // left's 1065/65/55 and the right's 1120/120/20 touch on one diagonal and become 1065/65/75.
    // The hit at 5000 lies on another diagonal and the one at 7000 on the other strand.
    EXPECT_EQ(runs(joinPieces(pieces, forward, g2)),
              "+40: 5000/110/40\n"
              "+297: 1000/0/60 1065/65/75 1145/145/155\n"
              "-30: 7000/120/30\n");
    // Reverse: left 2000/0/150 (genome 2 149 down to 0); right 1850/150/150,
    // 2000/100/50. Alike: [2000, 2050), cut at 2025; one run from 1850 facing
    // genome 2 299 down to 0. Scores: 100 * 175/200 and 120 * 125/150.
    const std::vector<std::vector<Alignment>> reverse = {
        {aln(true, 120, {{2000, 0, 150}})}, {aln(true, 100, {{1850, 150, 150}, {2000, 100, 50}})}};
    // The right hit keeps 150 + 25 of its 200 bases and the left 125 of its 150, so 87 + 100 =
    // 187. The stretches 1850-2000, 2000-2025 and 2025-2150 follow each other without a gap in
    // both genomes and become one run of 300.
    EXPECT_EQ(runs(joinPieces(pieces, reverse, g2)), "-187: 1850/0/300\n");
}

namespace {

// Ends are 1-based and inclusive, and both positive: here the strand is the flag, not a sign as in
// the backbone file.
Segment row(std::int64_t l1, std::int64_t r1, std::int64_t l2, std::int64_t r2, bool reverse = false) {
    return Segment{l1, r1, l2, r2, reverse};
}

// A repeat table of two one-record genomes of the given lengths, with copies
// {genome, start, end} (1-based, inclusive, within the record).
spine::repeats::Table tableOf(std::int64_t length1, std::int64_t length2,
                              const std::vector<std::array<std::int64_t, 3>>& copies) {
    spine::repeats::Table t;
    // Each genome is a single record, so positions in the record and along the genome are the same
    // and the tests can use either.
    t.records = {{1, "a", length1}, {2, "b", length2}};
    for (const auto& [genome, start, end] : copies) {
        spine::repeats::Copy c;
        c.genome = static_cast<int>(genome);
        c.record = genome == 1 ? "a" : "b";
        c.start = start;
        c.end = end;
        c.family = 1;
        c.copies = 2;
        c.identity = 990;
        t.copies.push_back(c);
    }
    return t;
}

}  // namespace

TEST(SpineAlignUnplaced, LeavesOutRowsWithoutAPlace) {
    // Two genomes of 100 kb. Flanks of 20 kb and more are never touched
    // themselves; the row under test is the short one among them. want: one
    // character a row, in input order, 'x' for left out.
    struct Case {
        const char* what;
        std::vector<Segment> rows;
        std::string want;
        // The last position of each record along the genome, rising; the final entry is the
        // genome's length. {50000, 100000} means two records with a border after 50000, across
        // which the order is not known.
        std::vector<std::int64_t> ends1 = {100000}, ends2 = {100000};
        // Empty unless a case is about repeats, and then the mask holds no copies and every base
        // counts as unique.
        std::vector<std::array<std::int64_t, 3>> copies = {};
    };
    // The limits show in pairs of cases. A moved piece of 900 bp between aligned flanks goes and
    // one of 1500 stays; an inversion of 500 bp in place stays and one of 150 goes. In the case
    // with copies, the gap before the row shrinks from 10000 to 1000 bases in genome 1 and from
    // 10000 to 500 in genome 2 once the copies are left out, so the row of the first case now
    // stays.
    const Case cases[] = {
        {"a shared gene of two accessory regions: alone amid unaligned sequence, out of order",
         {row(1, 30000, 1, 30000), row(30001, 60000, 30001, 60000), row(70001, 71500, 90001, 91500),
          row(80001, 100000, 60001, 80000)},
         "..x."},
        {"a row in order amid divergent, unaligned sequence keeps its place",
         {row(1, 30000, 1, 30000), row(40001, 40800, 40001, 40800), row(50001, 100000, 50001, 100000)}, "..."},
        // Two short neighbours paired crosswise (as the units of a diverged
        // tandem duplication are): neither pairing is sure, both go.
        {"two short adjacent pieces swapped",
         {row(1, 30000, 1, 30000), row(30001, 30600, 30601, 31200), row(30601, 31200, 30001, 30600),
          row(31201, 100000, 31201, 100000)},
         ".xx."},
        {"a short inversion in place: one flank fixes it",
         {row(1, 30000, 1, 30000), row(30001, 30500, 30001, 30500, true), row(30501, 100000, 30501, 100000)},
         "..."},
        {"an inversion in place shorter than an anchor",
         {row(1, 30000, 1, 30000), row(30001, 30150, 30001, 30150, true), row(30151, 100000, 30151, 100000)},
         ".x."},
        {"a short reverse piece next to neither neighbour",
         {row(1, 30000, 1, 30000), row(30001, 30500, 89501, 90000, true), row(30501, 60000, 30001, 59500),
          row(60001, 90000, 59501, 89500), row(90001, 100000, 90001, 100000)},
         ".x..."},
        {"a short moved piece",
         {row(1, 30000, 1, 30000), row(30001, 30900, 59101, 60000), row(30901, 60000, 30001, 59100),
          row(60001, 100000, 60001, 100000)},
         ".x.."},
        {"a moved segment of 1.5 kb with aligned flanks",
         {row(1, 30000, 1, 30000), row(30001, 31500, 58501, 60000), row(31501, 60000, 30001, 58500),
          row(60001, 100000, 60001, 100000)},
         "...."},
        {"a short moved piece whose neighbour in genome 1 lies on another record: a draft's order is unknown",
         {row(1, 30000, 1, 30000), row(30001, 30500, 90001, 90500), row(50001, 100000, 30001, 80000)}, "...",
         {50000, 100000}},
        {"the same piece on one record",
         {row(1, 30000, 1, 30000), row(30001, 30500, 90001, 90500), row(50001, 100000, 30001, 80000)}, ".x."},
        {"repeat copies in the gaps are no unaligned sequence: an IS-flanked move keeps its place",
         {row(1, 30000, 1, 30000), row(30001, 60000, 30001, 60000), row(70001, 71500, 90001, 91500),
          row(80001, 100000, 60001, 80000)},
         "....", {100000}, {100000}, {{1, 60001, 69000}, {2, 80001, 89500}}},
        {"a lone circle: the gap after the last row runs on round the origin",
         {row(2001, 50000, 40001, 88000), row(50001, 90000, 1, 40000), row(98001, 99500, 88501, 90000)}, "..x"},
        {"two records: what lies past the last record's end is unknown",
         {row(2001, 50000, 40001, 88000), row(50001, 90000, 1, 40000), row(98001, 99500, 88501, 90000)}, "...",
         {1000, 100000}},
    };
    for (const Case& c : cases) {
        // The table gets one record as long as the whole genome, even where a case has several:
        // the masks count end to end, and the borders are passed on separately in ends1 and ends2.
        const spine::repeats::Table table = tableOf(c.ends1.back(), c.ends2.back(), c.copies);
        const spine::repeats::Mask mask1(table, 1), mask2(table, 2);
        std::string got;
        // unplaced gives one flag per row in the order of the input, so the string can be read
        // against the rows of the case.
        for (bool x : unplaced(c.rows, mask1, mask2, c.ends1, c.ends2)) got += x ? 'x' : '.';
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(SpineAlignSegments, RepeatCopiesNeedAnAnchor) {
    // A copy at 1001-2200 of genome 1 and at 5001-6200 of genome 2 (1-based);
    // runs are 0-based. An alignment whose free bases touch a copy needs 200
    // bp outside copies in each genome, or it takes nothing.
    const spine::repeats::Table table = tableOf(100000, 100000, {{1, 1001, 2200}, {2, 5001, 6200}});
    const spine::repeats::Mask mask1(table, 1), mask2(table, 2);
    struct Case {
        const char* what;
        std::vector<Alignment> in;
        std::string want;
        // The number of alignments that took nothing because what was left of them rested on
        // copies.
        std::size_t left;
    };
    // The run 700/4700/1500 has 300 bases before the copy in both genomes, which is enough;
    // 850/4850/1350 has 150 and is not. 700/5000/1200 has 300 unique bases in genome 1 but none in
    // genome 2, and the poorer genome decides. Where a better alignment took 701-1000 first, only
    // the part on the copy is still free, so the anchor is counted on free bases and not on the
    // alignment as given.
    const Case cases[] = {
        {"copy on copy alone takes nothing: its bases stay free for an anchored alignment",
         {aln(false, 9, {{1000, 5000, 1200}}), aln(false, 5, {{700, 9700, 1500}})}, "701-2200 = 9701-11200\n", 1},
        {"anchored by 300 bp of unique flank in both genomes", {aln(false, 9, {{700, 4700, 1500}})},
         "701-2200 = 4701-6200\n", 0},
        {"150 bp of flank are no anchor", {aln(false, 9, {{850, 4850, 1350}})}, "", 1},
        {"an anchor in genome 1 only", {aln(false, 9, {{700, 5000, 1200}})}, "", 1},
        {"the anchor taken by a better alignment: what is left rests on the copy",
         {aln(false, 9, {{700, 20000, 300}}), aln(false, 5, {{700, 4700, 1500}})}, "701-1000 = 20001-20300\n", 1},
        {"touching no copy, a short alignment is kept", {aln(false, 9, {{50000, 50000, 50}})},
         "50001-50050 = 50001-50050\n", 0},
        {"reverse strand, anchored", {aln(true, 9, {{700, 4700, 1500}})}, "701-2200 ~ 4701-6200\n", 0},
    };
    for (const Case& c : cases) {
        OneToOne p(SegmentRules{15, 30});
        // The masks have to be set before add, which decides what each alignment may take. They
        // are passed by address and live outside the loop, so they outlast every OneToOne.
        p.setRepeats(&mask1, &mask2);
        p.add(c.in);
        EXPECT_EQ(show(p.segments()), c.want) << c.what;
        EXPECT_EQ(p.leftOnRepeats(), c.left) << c.what;
    }
}

namespace {

// A copy of element (0.5% apart from it, as two IS copies of one genome are)
// inserted into a backbone at a position of the backbone.
struct Insert {
    // The number of backbone bases in front of the copy. It does not count copies inserted
    // earlier, so the same site has the same number in both genomes.
    std::int64_t at;
    // Points to a sequence owned elsewhere, in these tests a member of Elements, which has to
    // outlive the insert.
    const std::string* element;
    bool reverse;
    // Gives each copy its own small changes; two inserts with one seed would be exact duplicates.
    unsigned seed;
};

// The backbone with the inserts (ascending at; equal ones one after the
// other), and where each landed: 1-based, inclusive, in insert order.
std::string withCopies(const std::string& backbone, const std::vector<Insert>& inserts,
                       std::vector<std::array<std::int64_t, 2>>& where) {
    std::string out;
    std::int64_t from = 0;
    where.clear();
    for (const Insert& i : inserts) {
        // Adds the backbone between the last site and this one. For two inserts at one site the
        // piece is empty and the copies stand side by side, which makes a tandem pair. The sites
        // have to rise, or the length would turn negative.
        out += backbone.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(i.at - from));
        from = i.at;
        // The changes can include indels, so a copy may be a few bases longer or shorter than its
        // element. The place noted below is worked out from the copy's real size. It is changed
        // first and turned afterwards, so a turned copy is still a copy of the same element.
        std::string copy = diverge(*i.element, 0.005, i.seed);
        if (i.reverse) copy = revcomp(copy);
        where.push_back({static_cast<std::int64_t>(out.size()) + 1, static_cast<std::int64_t>(out.size() + copy.size())});
        out += copy;
    }
    return out + backbone.substr(static_cast<std::size_t>(from));
}

spine::repeats::Table readTable(const std::string& text) {
    spine::repeats::Table t;
    spine::repeats::Problem problem;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns a table. After a failure the test goes on with whatever was
    // read.
    EXPECT_TRUE(spine::repeats::readTableText(text, t, problem)) << problem.line << ": " << problem.what;
    return t;
}

// The copies of one genome in the table that lie within 30 bp of where, in
// order: "+" or "-" for each, and their family ("?" where none lies there).
std::string copiesAt(const spine::repeats::Table& t, int genome,
                     const std::vector<std::array<std::int64_t, 2>>& where, std::vector<std::uint32_t>& families) {
    std::string strands;
    families.clear();
    for (const auto& [start, end] : where) {
        // Stays "?" if no copy fits, so the string has one character per place and a missing copy
        // shows at its position.
        char s = '?';
        for (const spine::repeats::Copy& c : t.copies)
            if (c.genome == genome && std::abs(c.start - start) <= 30 && std::abs(c.end - end) <= 30) {
                s = c.reverse ? '-' : '+';
                // A family is added per matching copy, not per place. A missing or a doubled copy
                // therefore changes the number of families, which the caller checks before it
                // indexes them.
                families.push_back(c.family);
            }
        strands += s;
    }
    return strands;
}

// An IS of 1.2 kb and a 700 bp unit in a 120 kb genome.
struct Elements {
    // Three seeds, so the backbone and both elements are unrelated to each other, and a repeat can
    // only come from an inserted copy.
    std::string backbone = randomDna(120000, 61), is = randomDna(1200, 62), unit = randomDna(700, 63);
};

}  // namespace

TEST(SpineAlignRepeats, FindsTheCopiesOfAnIsAndATandemArray) {
    // Genome 1: the IS at four sites, the third turned, and a tandem pair of
    // the unit; genome 2: the IS at two sites of its own. The table lists one
    // family of four copies in genome 1 with their strands, the tandem pair as
    // a family of two, and genome 2's copies under genome 1's IS family.
    const Elements e;
    std::vector<std::array<std::int64_t, 2>> is1, is2, units;
    const std::string g1 = withCopies(
        e.backbone,
        {{10000, &e.is, false, 1}, {40000, &e.is, false, 2}, {55000, &e.unit, false, 3}, {55000, &e.unit, false, 4},
         {70000, &e.is, true, 5}, {95000, &e.is, false, 6}},
        is1);
    // withCopies reports all six places in insert order. Numbers 2 and 3 are the tandem units;
    // they are saved before they are erased, which leaves the four places of the IS.
    units = {is1[2], is1[3]};
    is1.erase(is1.begin() + 2, is1.begin() + 4);
    const std::string g2 = withCopies(e.backbone, {{25000, &e.is, false, 7}, {80000, &e.is, true, 8}}, is2);
    Scratch dir;
    const std::string f1 = dir.write("g1.fa", fasta({{"one", g1}})), f2 = dir.write("g2.fa", fasta({{"two", g2}}));
    const auto r = runAlign({"-t", "2", "--repeats-only", f1.c_str(), f2.c_str()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const spine::repeats::Table t = readTable(r.out);
    std::vector<std::uint32_t> f1s, f2s, fu;
    EXPECT_EQ(copiesAt(t, 1, is1, f1s), "++-+") << r.out;
    EXPECT_EQ(copiesAt(t, 1, units, fu), "++") << r.out;
    // The two copies have to lie opposite to each other; which of them is called + is left open.
    const std::string strands2 = copiesAt(t, 2, is2, f2s);
    EXPECT_TRUE(strands2 == "+-" || strands2 == "-+") << r.out;
    // The sizes are asserted before the elements are used, since a copy that was not found leaves
    // its vector shorter.
    ASSERT_EQ(f1s.size(), 4u);
    ASSERT_EQ(fu.size(), 2u);
    ASSERT_EQ(f2s.size(), 2u);
    // A set of one element means that all four copies have the same family number. The number
    // itself is not fixed by the test.
    EXPECT_EQ(std::set<std::uint32_t>(f1s.begin(), f1s.end()).size(), 1u) << r.out;
    EXPECT_EQ(fu[0], fu[1]);
    EXPECT_NE(fu[0], f1s[0]);
    EXPECT_EQ(f2s[0], f1s[0]) << r.out;
    EXPECT_EQ(f2s[1], f1s[0]) << r.out;
    // Four copies and two units in genome 1 and two copies in genome 2 make 8, so any further
    // repeat in the table would be a false one.
    EXPECT_EQ(t.copies.size(), 8u) << r.out;
    // copies counts per genome: the IS family has 4 in genome 1 and 2 in genome 2, though both go
    // under one family number.
    for (const spine::repeats::Copy& c : t.copies) EXPECT_EQ(c.copies, c.family == fu[0] ? 2u : c.genome == 1 ? 4u : 2u);
}

namespace {

// The rows of a backbone file.
std::vector<std::array<std::int64_t, 4>> rowsOf(const std::string& text) {
    std::vector<std::array<std::int64_t, 4>> rows;
    std::istringstream in(text);
    std::string line;
    // Drops the header line, which is not checked here.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::array<std::int64_t, 4> r{};
        std::istringstream(line) >> r[0] >> r[1] >> r[2] >> r[3];
        rows.push_back(r);
    }
    return rows;
}

// Reverse rows and rows out of order (genome-1 ends not ascending along genome 2).
std::string breaks(const std::string& backbone) {
    int reverse = 0, order = 0;
    std::int64_t last = 0;
    for (const auto& r : rowsOf(backbone)) {
        if (r[0] < 0) ++reverse;
        // Compares the left ends without their signs, so that a reverse row is judged by its place
        // alone. The rows come in genome 2 order, so a genome 1 position that falls back marks a
        // break; equal positions do not count.
        if (std::abs(r[0]) < last) ++order;
        last = std::abs(r[0]);
    }
    return std::to_string(reverse) + " reverse, " + std::to_string(order) + " out of order";
}

}  // namespace

TEST(SpineAlignRepeats, NoRowRestsOnACopyAlone) {
    // Genome 2 shares genome 1's backbone and the IS sites, but one copy lies
    // the other way round, or genome 2 holds a fifth copy at a new site. An
    // aligner pairs a copy with whichever it likes best; only the unique
    // flanks place them, so neither pair reads as a rearrangement, whichever
    // genome comes first.
    const Elements e;
    std::vector<std::array<std::int64_t, 2>> where;
    const std::vector<Insert> sites = {{10000, &e.is, false, 1}, {40000, &e.is, false, 2}, {70000, &e.is, true, 3},
                                       {95000, &e.is, false, 4}};
    const std::string g1 = withCopies(e.backbone, sites, where);
    std::vector<Insert> turned = sites, extra = sites;
    // Other seeds than genome 1's, so a copy in genome 2 is no closer to the one at its own site
    // than to the others. With the same seeds the right partner would match exactly and the test
    // would be too easy.
    for (Insert& i : turned) i.seed += 10;
    for (Insert& i : extra) i.seed += 20;
    turned[1].reverse = true;
    // Placed third, between 40000 and 70000, because withCopies needs rising sites.
    extra.insert(extra.begin() + 2, Insert{55000, &e.is, true, 30});
    Scratch dir;
    const std::string f1 = dir.write("g1.fa", fasta({{"one", g1}}));
    for (const auto& [name, inserts] : {std::pair{"turned", turned}, std::pair{"extra", extra}}) {
        const std::string f2 = dir.write(std::string(name) + ".fa", fasta({{name, withCopies(e.backbone, inserts, where)}}));
        const auto ab = runAlign({"-t", "2", f1.c_str(), f2.c_str()});
        // The genomes change places, since the result must not depend on which of them is indexed
        // and which is the query. What is an extra copy in one run is a missing one in the other.
        const auto ba = runAlign({"-t", "2", f2.c_str(), f1.c_str()});
        ASSERT_EQ(ab.status, 0) << ab.err;
        ASSERT_EQ(ba.status, 0) << ba.err;
        EXPECT_EQ(breaks(ab.out), "0 reverse, 0 out of order") << name << "\n" << ab.out;
        EXPECT_EQ(breaks(ba.out), "0 reverse, 0 out of order") << name << "\n" << ba.out;
    }
}

TEST(SpineAlignRepeats, WritesTheTableBesideTheBackbone) {
    // --repeats FILE writes the table --repeats-only writes, after the
    // backbone; a run that fails leaves no FILE; --each writes each pair's
    // table where the list's third column says.
    const Elements e;
    std::vector<std::array<std::int64_t, 2>> where;
    const std::string g1 = withCopies(e.backbone, {{10000, &e.is, false, 1}, {70000, &e.is, true, 2}}, where);
    // One site is shared (10000) and each genome has one of its own, so the table should list 2 +
    // 2 copies.
    const std::string g2 = withCopies(e.backbone, {{10000, &e.is, false, 3}, {40000, &e.is, false, 4}}, where);
    Scratch dir;
    const std::string f1 = dir.write("g1.fa", fasta({{"one", g1}})), f2 = dir.write("g2.fa", fasta({{"two", g2}}));
    const std::string rep = dir.dir() + "/pair.rep", missing = dir.dir() + "/none.fa";
    const auto only = runAlign({"-t", "2", "--repeats-only", f1.c_str(), f2.c_str()});
    ASSERT_EQ(only.status, 0) << only.err;
    EXPECT_EQ(readTable(only.out).copies.size(), 4u) << only.out;
    const auto pair = runAlign({"-t", "2", "--repeats", rep.c_str(), f1.c_str(), f2.c_str()});
    ASSERT_EQ(pair.status, 0) << pair.err;
    // Both options have to give the same bytes, so a table from either run can be used with the
    // backbone.
    EXPECT_EQ(slurpFile(rep), only.out);
    // Asking for the table must not change the backbone.
    EXPECT_EQ(pair.out, runAlign({"-t", "2", f1.c_str(), f2.c_str()}).out);

    const std::string failed = dir.dir() + "/failed.rep";
    // Genome 2 is missing, so the run fails after its options were accepted and the table's name
    // is known.
    const auto r = runAlign({"--repeats", failed.c_str(), f1.c_str(), missing.c_str()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "spineAlign: cannot open " + missing + ": No such file or directory\n");
    // Two genomes and pair.rep make 3 files. Counting them also finds a partly written file under
    // some other name, which a test for failed.rep alone would miss. It has to come before the
    // list is written.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.dir()), fs::directory_iterator()), 3) << "a file left behind";

    // The same pair twice, once with a third column and once without: the backbones have to be
    // equal and only the first may leave a table.
    const std::string list = dir.write("list", f2 + "\t" + dir.dir() + "/a.backbone\t" + dir.dir() + "/a.rep\n" + f2 +
                                                   "\t" + dir.dir() + "/b.backbone\n");
    const auto each = runAlign({"-t", "2", "--each", list.c_str(), f1.c_str()});
    ASSERT_EQ(each.status, 0) << each.err;
    EXPECT_EQ(slurpFile(dir.dir() + "/a.rep"), only.out);
    EXPECT_EQ(slurpFile(dir.dir() + "/a.backbone"), pair.out);
    EXPECT_EQ(slurpFile(dir.dir() + "/b.backbone"), pair.out);
    EXPECT_FALSE(fs::exists(dir.dir() + "/b.rep"));
}

TEST(SpineAlignRepeats, RefusesOptionsThatDoNotGoWithTheTableAlone) {
    struct Case {
        std::vector<const char*> args;
        std::string err;
    };
    // The options are refused before any file is opened: a, b, list and x.paf do not exist, and a
    // run that tried them would report that instead.
    const Case cases[] = {
        {{"--repeats-only", "--repeats", "r.tsv", "a", "b"},
         "--repeats-only writes the repeat table to standard output: it cannot go with --repeats"},
        {{"--repeats-only", "--each", "list", "a"}, "--repeats-only cannot go with --each"},
        {{"--repeats-only", "--paf", "x.paf", "a", "b"},
         "--paf converts the alignments as they are: find the repeats with --repeats-only, and spineOrient "
         "--repeats leaves out the rows that rest on them"},
        {{"--paf", "x.paf", "--repeats", "r.tsv", "a", "b"},
         "--paf converts the alignments as they are: find the repeats with --repeats-only, and spineOrient "
         "--repeats leaves out the rows that rest on them"},
        {{"--each", "list", "--repeats", "r.tsv", "a"},
         "with --each, a third column of LIST names each pair's repeat table, not --repeats"},
        {{"--repeats=", "a", "b"}, "--repeats needs a file name"},
    };
    for (const Case& c : cases) {
        const auto r = runAlign(c.args);
        EXPECT_EQ(r.status, 1) << c.err;
        EXPECT_EQ(r.out, "");
        // These are faults of the command line, so the usage follows the reason on standard error.
        EXPECT_EQ(r.err, "spineAlign: " + c.err + "\n" + usage());
    }
}
