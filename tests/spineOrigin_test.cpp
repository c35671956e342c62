// spineOrigin: the origin and terminus of replication from a chromosome's
// skew, on chromosomes made here with a known origin and terminus (opened
// elsewhere, read on the other strand, with a plasmid before them); the DnaA
// box cluster that moves the origin; unknown for no skew, a draft, a short
// genome; and the replication table as spineStats and spinePlot read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "genome.hpp"
#include "origin.hpp"
#include "replicationtable.hpp"

using namespace spine;
using namespace spine::origin;

namespace {

// n random bases whose forward strand carries G over C by skew ((G - C) /
// (G + C)) at GC content gc.
std::string skewed(std::mt19937& rng, std::size_t n, double skew, double gc = 0.5) {
    std::uniform_real_distribution<double> u(0, 1);
    std::string s(n, 'A');
    for (char& c : s) {
        const double x = u(rng);
        if (x < gc * (1 + skew) / 2) c = 'G';
        else if (x < gc) c = 'C';
        else c = x < gc + (1 - gc) / 2 ? 'A' : 'T';
    }
    return s;
}

std::string revcomp(std::string s) {
    std::reverse(s.begin(), s.end());
    for (char& c : s) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'C' ? 'G' : c == 'G' ? 'C' : c;
    return s;
}

// A chromosome of n bases with its origin at 0 and terminus at n/2, as a
// bacterium's: G over C on the forward strand from the origin to the terminus.
std::string chromosome(std::mt19937& rng, std::size_t n, double skew) {
    return skewed(rng, n / 2, skew) + skewed(rng, n - n / 2, -skew);
}

// Distance on a circle of n between two 1-based positions.
std::int64_t apart(std::int64_t a, std::int64_t b, std::int64_t n) {
    const std::int64_t d = std::abs(a - b) % n;
    return std::min(d, n - d);
}

Genome genomeOf(std::initializer_list<std::pair<std::string, std::string>> records) {
    Genome g;
    for (const auto& [name, seq] : records) {
        g.records.push_back({name, static_cast<std::int64_t>(seq.size()), g.length, 1});
        g.sequences.push_back(seq);
        g.length += static_cast<std::int64_t>(seq.size());
    }
    return g;
}

TEST(SpineOrigin, FindsOriginAndTerminusWhereverTheSequenceOpensAndOnEitherStrand) {
    std::mt19937 rng(7);
    const std::int64_t n = 400000;
    const std::string c = chromosome(rng, n, 0.06);
    struct Case {
        const char* what;
        std::int64_t open;  // the base of c the file starts at
        bool flip;
    };
    for (const Case& k : {Case{"as made", 0, false}, Case{"opened at 130 kb", 130000, false},
                          Case{"opened at 330 kb, other strand", 330000, true}}) {
        std::string s = c.substr(k.open) + c.substr(0, k.open);
        // The origin (base 0 of c) and terminus (base n/2), 1-based in s.
        std::int64_t o = (n - k.open) % n + 1, t = (n / 2 - k.open + n) % n + 1;
        if (k.flip) {
            s = revcomp(s);
            // Base i (0-based) goes to n - 1 - i; the origin is the boundary
            // before base 0 of c, which turns into the boundary after it.
            o = (n - (o - 1)) % n + 1;
            t = (n - (t - 1)) % n + 1;
        }
        const Estimate e = estimateChromosome(s, 0);
        SCOPED_TRACE(k.what);
        EXPECT_GE(e.confidence, Confidence::Medium);
        EXPECT_EQ(e.skew, SkewKind::GC);
        EXPECT_LE(apart(e.origin, o, n), n / 100) << e.origin << " vs " << o;
        EXPECT_LE(apart(e.terminus, t, n), n / 100) << e.terminus << " vs " << t;
        EXPECT_GT(e.fit, 0.95);
        EXPECT_GT(e.arms, 0.45);
    }
}

TEST(SpineOrigin, NoSkewIsUnknownNotAGuess) {
    std::mt19937 rng(11);
    for (int i = 0; i < 5; ++i) {
        const Estimate e = estimateChromosome(skewed(rng, 300000, 0.0), 0);
        EXPECT_EQ(e.confidence, Confidence::Unknown);
    }
}

TEST(SpineOrigin, AClusterOfDnaABoxesPlacesTheOrigin) {
    std::mt19937 rng(3);
    const std::int64_t n = 400000;
    std::string s = chromosome(rng, n, 0.06);
    // oriC 800 bp into the first replichore: boxes on both strands, exact and
    // with one mismatch.
    const std::string boxes[] = {"TTATCCACA", "TGTGGATAA", "TTATACACA", "TTATCCAAA", "TGTGGATCA"};
    std::int64_t at = 800;
    for (const std::string& b : boxes) {
        s.replace(static_cast<std::size_t>(at), b.size(), b);
        at += 60;
    }
    const Estimate e = estimateChromosome(s, 0);
    EXPECT_EQ(e.boxes, 5);
    EXPECT_LE(apart(e.origin, 800 + 2 * 60 + 5, n), 40) << e.origin;
}

TEST(SpineOrigin, PositionsCountAlongAllRecordsAndDraftsAreUnknown) {
    std::mt19937 rng(5);
    const std::string c = chromosome(rng, 300000, 0.06), plasmid = skewed(rng, 20000, 0.0);
    const Estimate alone = estimate(genomeOf({{"chr", c}}));
    const Estimate after = estimate(genomeOf({{"p1", plasmid}, {"chr", c}}));
    ASSERT_NE(alone.confidence, Confidence::Unknown);
    EXPECT_EQ(after.record, 1u);
    EXPECT_EQ(after.origin, alone.origin + 20000);
    EXPECT_EQ(after.terminus, alone.terminus + 20000);

    // Contigs of a draft: the longest holds less than half the genome.
    const Estimate draft = estimate(genomeOf({{"a", c.substr(0, 100000)}, {"b", c.substr(100000, 100000)},
                                              {"c", c.substr(200000)}}));
    EXPECT_EQ(draft.confidence, Confidence::Unknown);
    EXPECT_FALSE(draft.hasRecord);
    // Too short to tell.
    EXPECT_EQ(estimate(genomeOf({{"virus", c.substr(0, kMinChromosome - 1)}})).confidence, Confidence::Unknown);
}

TEST(ReplicationTable, ReadsWhatSpineOriginWrites) {
    std::mt19937 rng(9);
    const Genome g = genomeOf({{"chr", chromosome(rng, 200000, 0.06)}});
    const Genome draft = genomeOf({{"a", std::string(30000, 'A')}, {"b", std::string(30000, 'C')},
                                   {"c", std::string(30000, 'G')}});
    std::string text;
    {
        Output out(&text);
        writeHeader(out);
        writeRow(out, "complete", g, estimate(g));
        writeRow(out, "draft", draft, estimate(draft));
    }
    std::vector<ReplicationRow> rows;
    ReplicationProblem p;
    ASSERT_TRUE(readReplicationText(text, rows, p)) << p.what;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].genome, "complete");
    EXPECT_EQ(rows[0].length, 200000);
    EXPECT_TRUE(rows[0].known);
    EXPECT_EQ(rows[0].origin, estimate(g).origin);
    EXPECT_EQ(rows[1].genome, "draft");
    EXPECT_FALSE(rows[1].known);
    EXPECT_EQ(rows[1].confidence, Confidence::Unknown);
}

TEST(ReplicationTable, RefusesWhatItCannotRead) {
    const std::string head = "genome\tlength\torigin\tterminus\tconfidence\n";
    struct Case {
        std::string text, what;
        std::uint64_t line;
    };
    const Case cases[] = {
        {"", "empty: a replication table starts with its header line", 0},
        {"genome\tlength\torigin\n", "not a replication table (spineOrigin's): the header has no column 'terminus'", 1},
        {head + "g\t100\t5\n", "expected 5 tab-separated fields as in the header, found 3", 2},
        {head + "g\tx\t5\t50\thigh\n", "the length must be a whole number of bp from 1, not 'x'", 2},
        {head + "g\t100\t101\t50\thigh\n", "the origin must be a position from 1 to the length 100, not '101'", 2},
        {head + "g\t100\t5\tNA\thigh\n", "the terminus must be a position from 1 to the length 100, not 'NA'", 2},
        {head + "g\t100\t5\t5\thigh\n", "the origin and the terminus are one position", 2},
        {head + "g\t100\t5\t50\tsure\n", "the confidence must be high, medium, low or unknown, not 'sure'", 2},
        {head + "g\t100\t5\t50\tunknown\n", "an unknown origin and terminus are written NA", 2},
        {head + "\t100\tNA\tNA\tunknown\n", "a genome without a name", 2},
    };
    for (const Case& c : cases) {
        std::vector<ReplicationRow> rows;
        ReplicationProblem p;
        EXPECT_FALSE(readReplicationText(c.text, rows, p)) << c.text;
        EXPECT_EQ(p.what, c.what) << c.text;
        EXPECT_EQ(p.line, c.line) << c.text;
    }
}

}  // namespace
