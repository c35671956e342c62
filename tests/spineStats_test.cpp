// spineStats: the distances of two circular orders on textbook cases and
// against a breadth-first search, the counts and inversions of small listings,
// the inversion lines, and the failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "capture.hpp"
#include "order.hpp"
#include "stats.hpp"
#include "stats_model.hpp"

using namespace spine;
using namespace spine::stats;

namespace {

// Genome 2 as a signed order of rows 1..n: the row at each position, with a
// minus for a reversed row. Returns what the listing would hold per row.
std::optional<OrderDistance> compareSigned(const std::vector<int>& order2) {
    // Inverts the order: input index k is a position and its value a row, while compareOrders
    // wants the position for each row. {1, -3, -2, 4, 5} gives circ2 = {1, 3, 2, 4, 5} with rows 2
    // and 3 reversed. Each row 1..n must occur once; a 0 has no sign and would make the index wrap
    // below zero.
    std::vector<std::int64_t> circ2(order2.size());
    std::vector<bool> rev(order2.size());
    for (std::size_t k = 0; k < order2.size(); ++k) {
        const std::size_t row = static_cast<std::size_t>(std::abs(order2[k])) - 1;
        circ2[row] = static_cast<std::int64_t>(k + 1);
        rev[row] = order2[k] < 0;
    }
    return compareOrders(circ2, rev);
}

struct StatsRun {
    int status;
    std::string out, err, inv;
};

// Runs the program's core on a listing held in memory, collecting both streams in strings. Options
// come by value, so filling in the default listing name never reaches the caller, who can change
// its own copy and run again. Each call starts from a fresh StatsRun, so an empty out or inv after
// a failure means that this run wrote nothing there.
StatsRun runStats(const std::string& listing, Options opt = {}) {
    StatsRun r;
    if (opt.listing.empty()) opt.listing = "in.listing";
    Output o(&r.out), e(&r.err);
    // The inversions name works as a switch here: any non-empty name, such as "inv", makes the
    // lines go to r.inv.
    r.status = runOnBytes(listing, opt.listing, opt, o, e, opt.inversions.empty() ? nullptr : &r.inv);
    return r;
}

// Keeps empty pieces, so text that ends in the separator yields one last empty string: "a\nb\n"
// gives "a", "b" and "". The line counts expected below include that piece. An empty string gives
// one empty piece, never an empty vector.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> v;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = s.find(sep, from);
        v.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return v;
        from = at + 1;
    }
}

// The value of a column of spineStats' row.
std::string column(const std::string& out, const std::string& name) {
    // The output must have a header line and one row. If the run printed nothing, at(1) throws and
    // gtest reports the exception as a failure of the test, rather than the code reading past the
    // end.
    const auto lines = split(out, '\n');
    const auto head = split(lines.at(0), '\t'), row = split(lines.at(1), '\t');
    for (std::size_t i = 0; i < head.size(); ++i)
        if (head[i] == name) return row.at(i);
    // A missing column is recorded as a failure without stopping the test. The empty string
    // returned then fails the caller's comparison too, unless that expects an empty cell.
    ADD_FAILURE() << "no column " << name;
    return "";
}

// A listing row: genome-1 ends, genome-2 ends (negative for a reverse row),
// genome-2 ordinal, circular numbers, label.
std::string row(long s1, long e1, long s2, long e2, long ordinal, long c1, long c2, const std::string& label) {
    // Writes the nine tab-separated fields of a listing line. The genome-1 block name is fixed, so
    // no expected result may depend on it; the genome-2 name carries the ordinal. The caller
    // passes both genome-2 ends already negated for a reverse row, as nothing here checks that the
    // signs agree.
    return std::to_string(s1) + "\t" + std::to_string(e1) + "\t1_HomBlock_x\t" + std::to_string(s2) + "\t" +
           std::to_string(e2) + "\t2_HomBlock_" + std::to_string(ordinal) + "\t" + std::to_string(c1) + "\t" +
           std::to_string(c2) + "\t" + label + "\n";
}

}  // namespace

// Breakpoints are counted on the circle, the join from last to first included. In {1, -3, -2, 4,
// 5} the joins 1|-3 and -2|4 are new, while -3 -2 is 2 3 read from the other strand and 5 to 1
// closes as before: 2 breakpoints, undone by one inversion. A transposition such as {1, 3, 4, 2,
// 5} breaks three joins and costs two operations.
TEST(SpineStatsOrders, TextbookCases) {
    struct Case {
        const char* what;
        std::vector<int> genome2;
        std::uint64_t breakpoints, dcj;
    };
    const Case cases[] = {
        {"identity", {1, 2, 3, 4, 5}, 0, 0},
        {"one inversion", {1, -3, -2, 4, 5}, 2, 1},
        {"one inversion of one block", {1, 2, -3, 4, 5}, 2, 1},
        {"a transposition", {1, 3, 4, 2, 5}, 3, 2},
        {"a circular shift", {3, 4, 5, 1, 2}, 0, 0},
        {"the other strand: the whole circle reversed", {-5, -4, -3, -2, -1}, 0, 0},
        {"two separate inversions", {-1, 2, 3, -4, 5, 6}, 4, 2},
        {"an inverted transposition", {1, -4, -3, 2, 5}, 3, 2},
        {"one row", {1}, 0, 0},
        {"one row reversed", {-1}, 0, 0},
        {"two rows, one reversed", {1, -2}, 2, 1},
        {"no rows", {}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto d = compareSigned(c.genome2);
        // An empty optional means that the order was refused. The assertion has to stop the test
        // here, because the next lines dereference d.
        ASSERT_TRUE(d) << c.what;
        EXPECT_EQ(d->breakpoints, c.breakpoints) << c.what;
        EXPECT_EQ(d->dcj, c.dcj) << c.what;
    }
}

// Each case breaks the rule that the numbers are exactly 1..n in another way: a repeat, a zero, a
// gap that ends above n, a negative number, a number that does not fit in 32 bits, and a run that
// starts at 2. All must give an empty optional, not a distance.
TEST(SpineStatsOrders, NotAPermutation) {
    const std::vector<std::vector<std::int64_t>> cases = {
        {1, 1, 2}, {0, 1, 2}, {1, 2, 4}, {-1, 1, 2}, {1, 2, 5000000000}, {2, 3, 4},
    };
    for (const auto& c : cases) EXPECT_FALSE(compareOrders(c, std::vector<bool>(c.size(), false)));
}

TEST(SpineStatsOrders, AgreeWithSearchOnRandomCircularOrders) {
    // The fixed seed makes the engine repeat its numbers on each run, but std::shuffle may use
    // them differently in another standard library. The order is therefore printed with a failure,
    // so that the case can be rebuilt without the seed.
    std::mt19937 rng(12);
    for (int trial = 0; trial < 302; ++trial) {
        // Sizes 1 to 6 come up 50 times each and size 7 only in the last two trials. There are n!
        // * 2^n signed orders, 46080 for 6 rows and 645120 for 7, so the cost of a search climbs
        // steeply with one more row.
        const int n = trial < 300 ? 1 + trial % 6 : 7;
        std::vector<int> order(n);
        for (int i = 0; i < n; ++i) order[i] = i + 1;
        std::shuffle(order.begin(), order.end(), rng);
        for (int& x : order)
            if (rng() & 1) x = -x;
        std::vector<int> identity(n);
        for (int i = 0; i < n; ++i) identity[i] = i + 1;
        const auto d = compareSigned(order);
        ASSERT_TRUE(d);
        std::string shown;
        for (int x : order) shown += std::to_string(x) + " ";
        EXPECT_EQ(d->breakpoints, model::setBreakpoints(order)) << shown;
        // The search takes its distance from explicit orders, here from the shuffled one to 1..n,
        // and so gives a figure to hold against the one from compareOrders.
        EXPECT_EQ(d->dcj, model::bfsDcj(order, identity)) << shown;
    }
}

// A draft genome 2: its order cut into contigs (runs of positions) whose
// joins the draft does not know. The distance must be the best over every way
// of joining the loose ends (several circles allowed): n minus the cycles of
// genome 1's circle against genome 2 so joined.
std::uint64_t bestJoinedDcj(const std::vector<int>& order2, const std::vector<std::uint32_t>& recordAt) {
    const std::size_t n = order2.size();
    // Block b (from 0) has its left end at 2b and its right end at 2b + 1 in genome 1. Reversing
    // the block swaps the end that faces right: for x = 3 that is end 5, for x = -3 it is end 4.
    const auto endOf = [](int x, bool right) {  // the end of signed block x facing right (or left)
        const std::size_t b = static_cast<std::size_t>(std::abs(x)) - 1;
        return (x > 0) == right ? 2 * b + 1 : 2 * b;
    };
    // The partner of each block end in genome 2, with -1 for an end whose neighbour the draft does
    // not know. Known joins are entered in both directions, because the cycle walk may come in
    // from either end.
    std::vector<int> mate2(2 * n, -1);
    std::vector<std::size_t> loose;
    for (std::size_t k = 0; k < n; ++k) {
        // The last position is followed by the first, so a contig may run over the end of the
        // numbering. With a single record every join is known and no end stays loose.
        const std::size_t next = (k + 1) % n;
        const std::size_t a = endOf(order2[k], true), b = endOf(order2[next], false);
        if (recordAt[k] == recordAt[next]) {
            mate2[a] = static_cast<int>(b);
            mate2[b] = static_cast<int>(a);
        } else {
            // Each unknown join adds two ends, and each end belongs to just one join. The list
            // therefore has an even length and no duplicates, which a perfect matching needs.
            loose.push_back(a);
            loose.push_back(b);
        }
    }
    // Counts the cycles made by alternately following a genome-1 join and a genome-2 join. Every
    // entry of m2 must be set: a -1 left over would become a huge index. For the order {1, -2} the
    // walk goes from end 0 to 3, 1, 2 and back to 0, one cycle, so the distance is 2 - 1 = 1.
    const auto cycles = [&](const std::vector<int>& m2) {
        std::vector<bool> seen(2 * n, false);
        std::uint64_t c = 0;
        for (std::size_t e0 = 0; e0 < 2 * n; ++e0) {
            if (seen[e0]) continue;
            ++c;
            std::size_t e = e0;
            do {
                seen[e] = true;
                const std::size_t r = e / 2;
                // In genome 1 the right end of block r joins the left end of block r + 1, and the
                // left end joins the right end of block r - 1, both around the circle. Adding n
                // before subtracting 1 keeps the unsigned value from wrapping at r = 0.
                const std::size_t f = (e & 1) ? 2 * ((r + 1) % n) : 2 * ((r + n - 1) % n) + 1;  // genome 1
                // Both ends of the genome-1 join are marked, otherwise the outer loop would start
                // again from f and count the same cycle twice.
                seen[f] = true;
                e = static_cast<std::size_t>(m2[f]);
            } while (e != e0);
        }
        return c;
    };
    // Starts at the largest value so that the first complete matching replaces it. With no loose
    // ends there is exactly one matching, the known joins themselves.
    std::uint64_t best = ~std::uint64_t{0};
    // Every perfect matching of the loose ends.
    std::vector<int> m2 = mate2;
    // Takes the first unmatched loose end and tries each later free one as its partner, then
    // recurses, so each matching comes up once and not once per order of its pairs. Seven unknown
    // joins leave 14 ends and 13 * 11 * 9 * 7 * 5 * 3 = 135135 matchings, which is why the orders
    // tested with this must stay short. It is a std::function because the lambda calls itself by
    // name.
    std::function<void()> match = [&] {
        std::size_t i = 0;
        while (i < loose.size() && m2[loose[i]] >= 0) ++i;
        if (i == loose.size()) {
            // A cycle uses at least one of genome 1's n joins, so there are at most n cycles and
            // the unsigned subtraction cannot wrap.
            best = std::min<std::uint64_t>(best, n - cycles(m2));
            return;
        }
        // Starting after i loses nothing: all ends before i are already matched.
        for (std::size_t j = i + 1; j < loose.size(); ++j) {
            if (m2[loose[j]] >= 0) continue;
            m2[loose[i]] = static_cast<int>(loose[j]);
            m2[loose[j]] = static_cast<int>(loose[i]);
            match();
            // Undoes the pair before the next partner is tried. Left in place, it would make the
            // end look taken, and later matchings would be skipped.
            m2[loose[i]] = m2[loose[j]] = -1;
        }
    };
    match();
    return best;
}

TEST(SpineStatsOrders, DraftDistanceIsTheBestJoiningOfItsContigs) {
    std::mt19937 rng(20);
    for (int trial = 0; trial < 600; ++trial) {
        const int n = 1 + trial % 7;
        std::vector<int> order(n);
        for (int i = 0; i < n; ++i) order[i] = i + 1;
        std::shuffle(order.begin(), order.end(), rng);
        for (int& x : order)
            if (rng() & 1) x = -x;
        // Contigs: runs of genome-2 positions; the first starts at a random
        // position, so the last run may go on over the end of the numbering.
        std::vector<std::uint32_t> recordAt(n);
        // The position where the first contig starts. For n = 4 and shift = 3 the loop below
        // visits positions 4, 1, 2, 3, so contig 0 may hold the last position and the first ones
        // together.
        const int shift = static_cast<int>(rng() % static_cast<unsigned>(n));
        std::uint32_t rec = 0;
        for (int k = 0; k < n; ++k) {
            const int p = (k + shift) % n;
            // Starts a new contig with a chance of one in three. After at least one cut, the last
            // contig also differs from contig 0, so the join back to the start is unknown as well:
            // joins is then rec + 1, and it is never 1.
            if (k > 0 && rng() % 3 == 0) ++rec;
            recordAt[static_cast<std::size_t>(p)] = rec;
        }
        std::vector<std::int64_t> circ2(n);
        std::vector<bool> rev(n);
        // The same contigs indexed by row, as compareOrders takes them, while bestJoinedDcj takes
        // recordAt by position. Swapping the two would still compile, as both have the same type
        // and length.
        std::vector<std::uint32_t> record(n);
        std::uint64_t joins = 0;
        for (int k = 0; k < n; ++k) {
            const std::size_t row = static_cast<std::size_t>(std::abs(order[k])) - 1;
            circ2[row] = k + 1;
            rev[row] = order[k] < 0;
            record[row] = recordAt[static_cast<std::size_t>(k)];
            // Adds 1 for each neighbouring pair of positions that lie in different contigs, the
            // pair of last and first included.
            joins += recordAt[static_cast<std::size_t>(k)] != recordAt[static_cast<std::size_t>((k + 1) % n)];
        }
        std::string shown;
        for (int k = 0; k < n; ++k) shown += std::to_string(order[k]) + "/c" + std::to_string(recordAt[k]) + " ";
        const auto d = compareOrders(circ2, rev, record);
        ASSERT_TRUE(d) << shown;
        EXPECT_EQ(d->dcj, bestJoinedDcj(order, recordAt)) << shown;
        EXPECT_EQ(d->joins, joins) << shown;
        // One record is the complete circle: the figures without records.
        if (joins == 0) {
            // With no unknown join the records carry no extra information, so passing them must
            // not change either figure.
            const auto plain = compareOrders(circ2, rev);
            EXPECT_EQ(d->dcj, plain->dcj) << shown;
            EXPECT_EQ(d->breakpoints, plain->breakpoints) << shown;
        }
        // Loose ends never make a distance larger.
        EXPECT_LE(d->dcj, compareOrders(circ2, rev)->dcj) << shown;
        EXPECT_LE(d->breakpoints, compareOrders(circ2, rev)->breakpoints) << shown;
    }
}

// In the third case the joins 1|-2 and -2|3 lie inside contig 0 and contradict genome 1, which
// makes 2 breakpoints. The joins 3|4 and 4|1 run between contigs and count only as joins. Two
// contigs on a circle always meet twice, hence 2 joins in the first three cases.
TEST(SpineStatsOrders, DraftBreakpointsOnTextbookCases) {
    // Genome 2 as signed rows with their contig; the breakpoints of genome 1's
    // adjacencies that genome 2 contradicts (both ends loose is no contradiction).
    struct Case {
        std::vector<int> order;
        std::vector<std::uint32_t> recordAt;
        std::uint64_t breakpoints, dcj, joins;
    };
    const std::vector<Case> cases = {
        // contigs 1 2 | 3 4 laid in the wrong order: no breakpoint, nothing to do
        {{3, 4, 1, 2}, {0, 0, 1, 1}, 0, 0, 2},
        // the same turned round: one contig turned by the orientation
        {{1, 2, -4, -3}, {0, 0, 1, 1}, 0, 0, 2},
        // an inversion inside a contig stays an inversion
        {{1, -2, 3, 4}, {0, 0, 0, 1}, 2, 1, 2},
        // a complete genome: the plain figures
        {{1, -2, 3, 4}, {0, 0, 0, 0}, 2, 1, 0},
    };
    // Turns each order into per-row vectors as compareSigned does, and moves the contig numbers
    // from positions to rows along with it.
    for (const Case& c : cases) {
        const std::size_t n = c.order.size();
        std::vector<std::int64_t> circ2(n);
        std::vector<bool> rev(n);
        std::vector<std::uint32_t> record(n);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t row = static_cast<std::size_t>(std::abs(c.order[k])) - 1;
            circ2[row] = static_cast<std::int64_t>(k + 1);
            rev[row] = c.order[k] < 0;
            record[row] = c.recordAt[k];
        }
        const auto d = compareOrders(circ2, rev, record);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->breakpoints, c.breakpoints);
        EXPECT_EQ(d->dcj, c.dcj);
        EXPECT_EQ(d->joins, c.joins);
    }
}

TEST(SpineStats, CountsOfASmallListing) {
    // Rows 1-2 a backbone block, 3-4 an inversion, 5 a forward row off the
    // backbone, 6 a second backbone block.
    const std::string listing = row(1, 100, 1, 100, 1, 1, 1, "2_HomBlock_1") +
                                row(101, 200, 101, 210, 2, 2, 2, "2_HomBlock_1") +
                                row(201, 300, -401, -500, 5, 3, 5, "RC") +
                                row(301, 350, -301, -400, 4, 4, 4, "RC") +
                                row(351, 360, 901, 905, 9, 5, 6, "HOM") +
                                row(361, 460, 211, 300, 3, 6, 3, "2_HomBlock_3");
    Options opt;
    opt.length[0] = 1000;
    opt.length[1] = 2000;
    const StatsRun r = runStats(listing, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The bp figures are sums of inclusive spans: the backbone has 100 + 100 + 100 in genome 1 and
    // 100 + 110 + 90 in genome 2. Its share is 300 / 460 = 0.6522 of the aligned bp, and 300 /
    // 1000 and 300 / 2000 of the genomes. Genome 2 reads 1 2 6 -4 -3 5, where only 1 2 and -4 -3
    // keep their joins, leaving 4 breakpoints.
    const std::pair<const char*, const char*> want[] = {
        {"listing", "in.listing"},  {"rows", "6"},           {"collinear_blocks", "3"},
        {"backbone_blocks", "2"},   {"backbone_rows", "3"},  {"hom_rows", "1"},
        {"rc_rows", "2"},           {"backbone_bp1", "300"}, {"hom_bp1", "10"},
        {"rc_bp1", "150"},          {"backbone_bp2", "300"}, {"hom_bp2", "5"},
        {"rc_bp2", "200"},          {"aligned_bp1", "460"},  {"aligned_bp2", "505"},
        {"backbone_share", "0.6522"}, {"backbone_share_of_genome1", "0.3000"},
        {"backbone_share_of_genome2", "0.1500"}, {"inversions", "1"}, {"inversion_bp1", "150"},
        {"breakpoints", "4"},       {"dcj_distance", "3"},
    };
    for (const auto& [name, value] : want) EXPECT_EQ(column(r.out, name), value) << name;
    EXPECT_EQ(split(r.out, '\n').size(), 3u);  // header, row, nothing after the last line feed
}

// A share whose denominator is zero or unknown prints NA, while the distance between two empty
// orders is a real 0. Numbers that are no permutation turn just the two distances into NA: the run
// still succeeds, and the backbone share is 20 / 20 without any genome length.
TEST(SpineStats, NoLengthsNoRowsNoPermutation) {
    StatsRun r = runStats("");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(column(r.out, "rows"), "0");
    EXPECT_EQ(column(r.out, "backbone_share"), "NA");
    EXPECT_EQ(column(r.out, "backbone_share_of_genome1"), "NA");
    EXPECT_EQ(column(r.out, "breakpoints"), "0");
    EXPECT_EQ(column(r.out, "dcj_distance"), "0");

    // Circular genome-2 numbers 1 and 3 in two rows: no permutation.
    r = runStats(row(1, 10, 1, 10, 1, 1, 1, "2_HomBlock_1") + row(11, 20, 11, 20, 2, 2, 3, "2_HomBlock_1"));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(column(r.out, "breakpoints"), "NA");
    EXPECT_EQ(column(r.out, "dcj_distance"), "NA");
    EXPECT_EQ(column(r.out, "backbone_share"), "1.0000");
}

TEST(SpineStats, InversionRuns) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::int64_t, bool>> rows;  // circular genome-2 number, reverse
        std::uint64_t inversions;
    };
    // Reverse rows join when the genome-2 number falls by one, counted around both circles. In
    // {2r, 1, 4, 3r} the last row's 3 is followed by the first row's 2, so they form one run. With
    // four rows, 1 is followed by 4. With two rows, 1 is followed by 2 for the same reason,
    // although a rise from 2 to 3 among four rows joins nothing.
    const Case cases[] = {
        {"no reverse row", {{1, false}, {2, false}, {3, false}}, 0},
        {"one reverse row", {{1, false}, {3, true}, {2, false}}, 1},
        {"a run falling by one", {{1, false}, {4, true}, {3, true}, {2, true}, {5, false}}, 1},
        {"rising reverse rows are separate", {{1, false}, {2, true}, {3, true}, {4, false}}, 2},
        {"a forward row between breaks the run", {{1, false}, {5, true}, {2, false}, {4, true}, {3, false}}, 2},
        {"falling by two breaks the run", {{1, false}, {5, true}, {3, true}, {2, false}, {4, false}}, 2},
        {"a run over the listing's end is one", {{2, true}, {1, false}, {4, false}, {3, true}}, 1},
        {"a run over genome 2's numbering, 1 then n", {{2, false}, {1, true}, {4, true}, {3, false}}, 1},
        {"every row one reversed circle", {{3, true}, {2, true}, {1, true}}, 1},
        {"two rows, both reversed", {{1, true}, {2, true}}, 1},
        {"numbers not a permutation: no wrap from 1 to the largest", {{1, true}, {7, true}, {2, false}}, 2},
        {"not a permutation: falling by one still joins", {{9, true}, {8, true}, {2, false}}, 1},
    };
    for (const Case& c : cases) {
        std::string listing;
        long pos = 1;
        for (const auto& [c2, reverse] : c.rows) {
            // Spans are built from c2 * 100, so different numbers never overlap in genome 2. The
            // circular genome-1 number is 1 in every row, so the runs expected here follow from
            // the order of the lines and not from that field.
            listing += row(pos, pos + 9, reverse ? -(c2 * 100) : c2 * 100, reverse ? -(c2 * 100 + 9) : c2 * 100 + 9,
                           c2, 1, c2, reverse ? "RC" : "HOM");
            pos += 10;
        }
        Options opt;
        opt.inversions = "inv";
        const StatsRun r = runStats(listing, opt);
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(column(r.out, "inversions"), std::to_string(c.inversions)) << c.what;
        // The 2 stands for the header line and the empty piece after the last line feed. A listing
        // without inversions still gets its header.
        EXPECT_EQ(split(r.inv, '\n').size(), c.inversions + 2) << c.what << "\n" << r.inv;
        // The model counts from the same text, so a wrong expectation in the table shows up as
        // well as a wrong count in the program.
        EXPECT_EQ(model::modelStats(listing).inversions, c.inversions) << c.what;
    }
}

TEST(SpineStats, InversionLines) {
    // Genome 1 of 1000 bp, origin at 1: an inversion over the origin (rows 4
    // and 1: 901..1000 then 1..50, centre at 976 = 0.025 before the origin)
    // and one in the middle (rows 2-3: 301..700, centre 500.5); the last row
    // 901..1000 is centred 51.5 bp before the origin of a 1001 bp genome.
    const std::string listing = row(1, 50, -451, -500, 1, 1, 3, "RC") + row(301, 400, -301, -400, 3, 2, 5, "RC") +
                                row(601, 700, -201, -290, 2, 3, 4, "RC") + row(901, 1000, -501, -600, 4, 4, 2, "RC") +
                                row(1001, 1001, 1, 1, 5, 5, 1, "2_HomBlock_5");
    // genome-2 numbers: rows 1..5 have 3, 5, 4, 2, 1
    Options opt;
    opt.length[0] = 1001;
    opt.length[1] = 1000;
    opt.origin[1] = 501;
    opt.inversions = "inv";
    // The rows have genome-2 numbers 3, 5, 4, 2, 1 and the last one is forward. Only the step from
    // 5 to 4 joins two reverse rows, so three inversions are expected: row 1, rows 2-3 and row 4.
    const StatsRun r = runStats(listing, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.inv,
              "inversion\tfirst_row\tlast_row\trows\tstart1\tend1\tstart2\tend2\tlength1\tlength2\t"
              "origin_offset1\tterminus_offset1\torigin_offset2\tterminus_offset2\n"
              "1\t1\t1\t1\t1\t50\t451\t500\t50\t50\t0.0245\t-0.4755\t-0.0255\t0.4745\n"
              "2\t2\t3\t2\t301\t700\t201\t400\t400\t200\t0.4990\t-0.0010\t-0.2005\t0.2995\n"
              "3\t4\t4\t1\t901\t1000\t501\t600\t100\t100\t-0.0514\t0.4486\t0.0495\t-0.4505\n");
    // An inversion counts with its whole span, gaps between its rows included: 50 + 400 + 100.
    // Rows 2 and 3 alone cover only 200 of the 400 bp.
    EXPECT_EQ(column(r.out, "inversion_bp1"), "550");
}

TEST(SpineStats, InversionLinesFromReplicationTables) {
    // The listing of InversionLines; genome 1's table estimates origin 101
    // and terminus 601 (not opposite the origin, 601.5), genome 2's is
    // unknown: its origin falls back to position 1 and the run says so.
    const std::string listing = row(1, 50, -451, -500, 1, 1, 3, "RC") + row(301, 400, -301, -400, 3, 2, 5, "RC") +
                                row(601, 700, -201, -290, 2, 3, 4, "RC") + row(901, 1000, -501, -600, 4, 4, 2, "RC") +
                                row(1001, 1001, 1, 1, 5, 5, 1, "2_HomBlock_5");
    namespace fs = std::filesystem;
    // The process number in the name keeps test processes that run at the same time out of each
    // other's folders.
    const fs::path dir = fs::temp_directory_path() / ("spineStats_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string header = "genome\tlength\trecord\torigin\tterminus\tconfidence\tskew\tamplitude\tfit\tarms\tdnaa_boxes\n";
    // The unnamed stream is destroyed at the end of the statement, so the table is flushed and
    // closed before the run opens it.
    std::ofstream(dir / "a.tsv") << header << "a\t1001\tchr\t101\t601\thigh\tGC\t0.03\t0.99\t0.5\t4\n";
    std::ofstream(dir / "b.tsv") << header << "b\t1000\tNA\tNA\tNA\tunknown\tNA\tNA\tNA\tNA\t0\n";
    Options opt;
    opt.replication[0] = (dir / "a.tsv").string();
    opt.replication[1] = (dir / "b.tsv").string();
    opt.inversions = "inv";
    StatsRun r = runStats(listing, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    // An unknown origin gives a message on the error stream but leaves the status at 0, so err is
    // compared in full here instead of being expected empty.
    EXPECT_EQ(r.err, "spineStats: " + opt.replication[1] +
                         ": the origin of 'b' is unknown: genome 2's origin is taken as position 1 (the default)\n");
    const std::string origins = "\t101\t601\testimated\t1\t501\tdefault\n";
    // The offsets now use the table's own terminus. For the first line, 25.5 - 601 = -575.5 is
    // more than half the circle, so 1001 is added: 425.5 / 1001 = 0.4251. From the origin it is
    // (25.5 - 101) / 1001 = -0.0754.
    EXPECT_EQ(r.inv,
              "inversion\tfirst_row\tlast_row\trows\tstart1\tend1\tstart2\tend2\tlength1\tlength2\t"
              "origin_offset1\tterminus_offset1\torigin_offset2\tterminus_offset2\t"
              "origin1\tterminus1\torigin_source1\torigin2\tterminus2\torigin_source2\n"
              "1\t1\t1\t1\t1\t50\t451\t500\t50\t50\t-0.0754\t0.4251\t0.4745\t-0.0255" + origins +
              "2\t2\t3\t2\t301\t700\t201\t400\t400\t200\t0.3991\t-0.1004\t0.2995\t-0.2005" + origins +
              "3\t4\t4\t1\t901\t1000\t501\t600\t100\t100\t-0.1513\t0.3492\t-0.4505\t0.0495" + origins);
    // The lengths come from the tables: the shares of each genome are known.
    EXPECT_EQ(column(r.out, "backbone_share_of_genome2"), column(runStats(listing, [] {
                                                                     Options o;
                                                                     o.length[1] = 1000;
                                                                     return o;
                                                                 }()).out,
                                                                 "backbone_share_of_genome2"));
    EXPECT_EQ(column(r.out, "origin_source1"), "estimated");
    EXPECT_EQ(column(r.out, "terminus2"), "501");

    // --origin1 wins over the estimate; the terminus is then opposite it.
    opt.origin[0] = 11;
    // These fields are set by hand because the test bypasses parseOptions. The new terminus is 11
    // + 1001 / 2 = 511.5, and the table's 601 is dropped along with its origin.
    opt.originGiven[0] = true;
    opt.originSource[0] = OriginSource::Given;
    r = runStats(listing, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(column(r.out, "origin1"), "11");
    EXPECT_EQ(column(r.out, "terminus1"), "511.5");
    EXPECT_EQ(column(r.out, "origin_source1"), "given");

    // A table of another length than --length1 is refused, nothing written.
    opt.length[0] = 1000;
    r = runStats(listing, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.inv, "");
    EXPECT_EQ(r.err, "spineStats: " + opt.replication[0] +
                         ": line 2: genome 'a' of 1001 bp, but --length1 is 1000: a replication table of another genome\n");
    fs::remove_all(dir);
}

// An inversion that crosses the listing's end has a first row after its last row and a start1
// above its end1, so code that reads these lines cannot assume start <= end.
TEST(SpineStats, InversionOverTheOrigin) {
    // Rows 1 and 3 reversed, genome-2 numbers 2 and 3: the run goes from row 3
    // over the listing's end into row 1.
    const std::string listing = row(1, 100, -101, -200, 2, 1, 2, "RC") + row(201, 800, 301, 900, 3, 2, 1, "2_HomBlock_3") +
                                row(901, 950, -201, -300, 1, 3, 3, "RC");
    Options opt;
    opt.length[0] = 1000;
    opt.length[1] = 1000;
    opt.inversions = "inv";
    StatsRun r = runStats(listing, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = split(r.inv, '\n');
    ASSERT_EQ(lines.size(), 3u) << r.inv;
    // 901..1000 and 1..100: 200 bp centred on 1000.5, half a bp before the origin.
    EXPECT_EQ(lines[1], "1\t3\t1\t2\t901\t100\t101\t300\t200\t200\t-0.0005\t0.4995\t0.1995\t-0.3005");
    // The span runs from 901 through 1000 and on to 100, so it includes 951..1000, which no row
    // covers.
    EXPECT_EQ(column(r.out, "inversion_bp1"), "200");

    // Without the length, genome 1 is taken to end at its last position (950).
    opt.length[0].reset();
    // The span is then 901..950 plus 1..100, 150 bp. The offsets of genome 1 become NA because
    // they are shares of a length that was not given, while those of genome 2 stay as they were.
    r = runStats(listing, opt);
    EXPECT_EQ(split(r.inv, '\n')[1], "1\t3\t1\t2\t901\t100\t101\t300\t150\t200\tNA\tNA\t0.1995\t-0.3005");
}

TEST(SpineStats, Fractions) {
    struct Case { long long num, den; const char* want; };
    // Four decimals, with halves rounded away from zero: 1/20000 is 0.00005 and gives 0.0001,
    // while 1/20001 falls just short. A negative value that rounds to zero loses its minus sign.
    // In the last case multiplying the numerator by 10000 in 64 bits would overflow before the
    // division.
    const Case cases[] = {
        {0, 7, "0.0000"}, {1, 3, "0.3333"}, {2, 3, "0.6667"}, {1, 1, "1.0000"}, {1, 20000, "0.0001"},
        {1, 20001, "0.0000"}, {-1, 20000, "-0.0001"}, {-1, 20001, "0.0000"}, {7, 2, "3.5000"},
        {9223372036854775807LL, 9223372036854775807LL, "1.0000"},
    };
    for (const Case& c : cases) {
        std::string s;
        // The function appends, so every case needs its own empty string.
        appendFraction(s, c.num, c.den);
        EXPECT_EQ(s, c.want) << c.num << "/" << c.den;
    }
}

TEST(SpineStats, BadLinesNameFileAndLine) {
    struct Case { std::string listing, message; };
    const Case cases[] = {
        {row(1, 2, 1, 2, 1, 1, 1, "x") + "\n1\t2\t3\n",
         "spineStats: in.listing: line 3: not a listing line (expected at least 9 tab-separated fields, found 3)\n"},
        {"1\tx\t1_HomBlock_1\t1\t2\t2_HomBlock_1\t1\t1\tRC\n",
         "spineStats: in.listing: line 1: not a listing line (field 2, the genome-1 end, is not a whole number)\n"},
        {"1\t2\t1_HomBlock_1\t-\t2\t2_HomBlock_1\t1\t1\tRC\n",
         "spineStats: in.listing: line 1: not a listing line (field 4, the genome-2 start, is not a whole number)\n"},
        {"1\t2\t1_HomBlock_1\t1\t2\t2_HomBlock_1\textra\t1\t1.5\tRC\n",
         "spineStats: in.listing: line 1: not a listing line (field 9, the circular genome-2 number, is not a whole "
         "number)\n"},
    };
    for (const Case& c : cases) {
        Options opt;
        opt.inversions = "inv";
        const StatsRun r = runStats(c.listing, opt);
        EXPECT_EQ(r.status, 1);
        // Holds for the first case too, where a good line comes before the bad one: results are
        // not written as the lines are read.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.inv, "");
        EXPECT_EQ(r.err, c.message);
    }
}

TEST(SpineStats, Options) {
    struct Case {
        std::vector<const char*> args;
        const char* error;  // nullptr: accepted; the usage follows every message
    };
    // Some limits that the table pins down: a value may follow as its own argument or after "=",
    // options may come after the operand, "--" ends the options, and "-4" after --origin2 is taken
    // as its value. An origin equal to the length is accepted, one beyond it is refused.
    const Case cases[] = {
        {{"a.listing"}, nullptr},
        {{"--length1", "5", "a.listing", "--length2=7", "--origin1", "5", "--inversions", "x"}, nullptr},
        {{"--", "--odd-name"}, nullptr},
        {{}, "missing LISTING"},
        {{"a", "b"}, "extra operand 'b'"},
        {{"a", "--length1"}, "option --length1 needs a value"},
        {{"a", "--length1", "0"}, "--length1 must be a genome length in bp (a whole number from 1 to 10^15), not '0'"},
        {{"a", "--length2", "12kb"}, "--length2 must be a genome length in bp (a whole number from 1 to 10^15), not '12kb'"},
        {{"a", "--origin2", "-4"}, "--origin2 must be a position (a whole number from 1), not '-4'"},
        {{"a", "--length1", "10", "--origin1", "11"}, "--origin1 11 lies beyond --length1 10"},
        {{"a", "--inversions="}, "--inversions needs a file name"},
        {{"a", "--colour"}, "unknown option '--colour'"},
        {{"-h", "a"}, nullptr},
    };
    for (const Case& c : cases) {
        Options opt;
        const auto r = spine::testing::capture([&](Output& o, Output& e) {
            const auto status = parseOptions(c.args, opt, o, e);
            // parseOptions returns nothing when the run should go on, and an exit status when it
            // should end. The -1 stands for going on, so it cannot be confused with a status of 0
            // or 1.
            return status ? *status : -1;
        });
        if (c.error) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "spineStats: " + std::string(c.error) + "\n" + std::string(kUsage));
        } else {
            // Only status 1 counts as a refusal here, so that -h, which may end the run early,
            // passes along with the cases that go on.
            EXPECT_NE(r.status, 1) << r.err;
        }
    }
    Options opt;
    std::vector<const char*> args = {"--length1", "5", "a.listing", "--length2=7", "--origin1", "5", "--inversions", "x"};
    // The lambda returns 1 if parseOptions asked to end the run, so a false status means that it
    // went on and opt is filled in for the checks below.
    ASSERT_FALSE(spine::testing::capture([&](Output& o, Output& e) {
                     return parseOptions(args, opt, o, e).has_value() ? 1 : 0;
                 }).status);
    EXPECT_EQ(opt.listing, "a.listing");
    EXPECT_EQ(*opt.length[0], 5);
    EXPECT_EQ(*opt.length[1], 7);
    EXPECT_EQ(opt.origin[0], 5);
    EXPECT_EQ(opt.origin[1], 1);
    EXPECT_EQ(opt.inversions, "x");
}

// Unlike the tests above, this one calls run with real files. The argument vectors hold pointers
// into the path strings, which must therefore outlive the calls.
TEST(SpineStats, InversionsFileWholeOrNotAtAll) {
    const auto dir = std::filesystem::temp_directory_path() / ("spineStats-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string listing = (dir / "a.listing").string(), inv = (dir / "a.inversions").string();
    {
        // The inner block closes the stream, so the text is on disk before the run reads it.
        std::ofstream f(listing);
        f << row(1, 10, -1, -10, 1, 1, 1, "RC");
    }
    // Success: the file is there, nothing else beside it.
    std::vector<const char*> args = {listing.c_str(), "--inversions", inv.c_str()};
    auto r = spine::testing::capture([&](Output& o, Output& e) { return run(args, o, e); });
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream f(inv);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}).substr(0, 10), "inversion\t");
    // Exactly two entries, the listing and the inversions file. A temporary file left behind would
    // make it three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);

    // A bad listing: the old inversions file stays as it was, no temporary file.
    {
        std::ofstream g(listing);
        g << "bad\n";
    }
    // With the earlier result removed, the folder must hold only the listing after the failed run,
    // so an inversions file or a leftover temporary file would both show in the count.
    std::filesystem::remove(inv);
    r = spine::testing::capture([&](Output& o, Output& e) { return run(args, o, e); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

    // A folder that does not exist.
    const std::string nowhere = (dir / "no" / "x.tsv").string();
    {
        std::ofstream g(listing);
        g << row(1, 10, -1, -10, 1, 1, 1, "RC");
    }
    std::vector<const char*> args2 = {listing.c_str(), "--inversions", nowhere.c_str()};
    r = spine::testing::capture([&](Output& o, Output& e) { return run(args2, o, e); });
    EXPECT_EQ(r.status, 1);
    // The listing itself is good here, yet the table must not be printed when the inversions
    // cannot be written.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "spineStats: cannot write " + nowhere + ": No such file or directory\n");
    std::filesystem::remove_all(dir);
}

TEST(SpineStats, ListingNameInTheTableStaysOneCell) {
    Options opt;
    opt.listing = "odd\tname\\";
    const StatsRun r = runStats("", opt);
    // A raw tab would split the name into two cells and shift every later column of the row. The
    // backslash is doubled too, so that an escaped tab and a name that really holds a backslash
    // and a t stay distinct.
    EXPECT_EQ(column(r.out, "listing"), "odd\\tname\\\\");
}

TEST(SpineStats, RepeatCopiesAtInversionEnds) {
    // Two genomes of 30 kb, one inversion (rows 10301-20000) between copies of
    // one insertion sequence at 9001-10300 and 20001-21300 that lie the other
    // way round to each other: the inversion a recombination between them
    // makes. Their own rows are gone (spineOrient --repeats leaves them out).
    const std::string listing = row(1, 9000, 1, 9000, 1, 1, 1, "2_HomBlock_1") +
                                row(10301, 20000, -10301, -20000, 2, 2, 2, "RC") +
                                row(21301, 30000, 21301, 30000, 3, 3, 3, "2_HomBlock_3");
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("spineStats_repeats_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string head = "#record\t1\tchr\t30000\n#record\t2\tg2\t30000\n"
                             "genome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity\n";
    const std::string g1 = "1\tchr\t9001\t10300\t+\t1\t2\t0.985\n1\tchr\t20001\t21300\t-\t1\t2\t0.985\n";
    const std::string columns =
        "\trepeat_start_family1\trepeat_start_length1\trepeat_start_identity1\trepeat_end_family1\t"
        "repeat_end_length1\trepeat_end_identity1\trepeat_inverted1\trepeat_start_family2\trepeat_start_length2\t"
        "repeat_start_identity2\trepeat_end_family2\trepeat_end_length2\trepeat_end_identity2\trepeat_inverted2";
    // Seven cells for one genome: family, length and identity of the copy at each end, then
    // whether the two are inverted. The copy 9001..10300 is 1300 bp long and stops right before
    // the inversion's start at 10301.
    const std::string mediated = "\t1\t1300\t0.985\t1\t1300\t0.985\tyes";
    const struct {
        const char* name;
        std::string table, map;  // map: spineOrient's, "" for none
        std::string repeats;     // the repeat columns of the inversion's line
    } cases[] = {
        {"inverted copies at both ends in both genomes", head + g1 +
             "2\tg2\t9001\t10300\t+\t1\t2\t0.985\n2\tg2\t20001\t21300\t-\t1\t2\t0.985\n",
         "", mediated + mediated},
        {"genome 2 turned by spineOrient: its copies taken through the map", head + g1 +
             "2\tg2\t8701\t10000\t+\t1\t2\t0.985\n2\tg2\t19701\t21000\t-\t1\t2\t0.985\n",
         "g2\t30000\t1\t1\t-\t0\t30000\t1\n", mediated + mediated},
        {"direct copies, and copies of two families",
         head + "1\tchr\t9001\t10300\t+\t1\t2\t0.985\n1\tchr\t20001\t21300\t+\t1\t2\t0.985\n"
                "2\tg2\t9001\t10300\t+\t1\t2\t0.985\n2\tg2\t20001\t21300\t-\t2\t2\t0.950\n",
         "", "\t1\t1300\t0.985\t1\t1300\t0.985\tno\t1\t1300\t0.985\t2\t1300\t0.950\tno"},
        {"a copy 500 bp from an end is next to it, 501 bp is not",
         head + "1\tchr\t8801\t9801\t+\t1\t2\t0.985\n1\tchr\t20501\t21300\t-\t1\t2\t0.985\n"
                "2\tg2\t8500\t9800\t+\t1\t2\t0.985\n2\tg2\t20500\t21300\t-\t1\t2\t0.985\n",
         "", "\t1\t1001\t0.985\tNA\tNA\tNA\tNA\tNA\tNA\tNA\t1\t801\t0.985\tNA"},
        {"a copy holding an end", head + "1\tchr\t10001\t11300\t+\t3\t2\t1.000\n1\tchr\t25001\t26300\t+\t3\t2\t1.000\n",
         "", "\t3\t1300\t1.000\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / "r.tsv") << c.table;
        Options opt;
        opt.repeats = (dir / "r.tsv").string();
        opt.inversions = "inv";
        // The map file of an earlier case may still be in the folder. It has no effect because
        // each case starts with new options and names the map only when it has one.
        if (!c.map.empty()) {
            std::ofstream(dir / "map.tsv") << c.map;
            opt.map = (dir / "map.tsv").string();
        }
        const StatsRun r = runStats(listing, opt);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const auto lines = split(r.inv, '\n');
        ASSERT_EQ(lines.size(), 3u) << r.inv;
        EXPECT_EQ(lines[0], "inversion\tfirst_row\tlast_row\trows\tstart1\tend1\tstart2\tend2\tlength1\tlength2\t"
                            "origin_offset1\tterminus_offset1\torigin_offset2\tterminus_offset2" + columns);
        // The four offsets are NA: no genome length was given as an option, and the lengths in the
        // #record lines do not stand in for it.
        EXPECT_EQ(lines[1], "1\t2\t2\t1\t10301\t20000\t10301\t20000\t9700\t9700\tNA\tNA\tNA\tNA" + c.repeats);
    }

    // A table of other genomes, or no table: one message, nothing written.
    const std::string good = head + g1;
    const struct {
        const char* name;
        std::string table, map;
        std::int64_t length1;  // 0: not given
        std::string err;       // after "spineStats: TABLE: "
    } bad[] = {
        {"a garbled line", good + "1\tchr\t1\t400\n", "", 0, "line 6: expected 8 tab-separated fields, found 4"},
        {"--length1 of another genome", good, "", 31000,
         "is a repeat table of another genome 1: its records hold 30000 bp, --length1 is 31000"},
        {"the map's records are another genome 2's", good, "g3\t30000\t1\t1\t-\t0\t30000\t1\n", 0,
         "is a repeat table of another genome 2: its record 1 is 'g2' of 30000 bp, the genome's is 'g3' of 30000 bp"},
        {"the listing reaches past genome 1 of the table",
         "#record\t1\tchr\t29999\n#record\t2\tg2\t30000\ngenome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity\n",
         "", 0, "is a repeat table of another genome 1: its records hold 29999 bp, the listing reaches position 30000"},
        {"a replication table given for a repeat table", "genome\tlength\trecord\torigin\n", "", 0,
         "line 1: not a repeat table (spineAlign's): expected the header line "
         "'genome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity' after the #record lines"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / "r.tsv") << c.table;
        Options opt;
        opt.repeats = (dir / "r.tsv").string();
        opt.inversions = "inv";
        // A 0 leaves the optional length unset. Storing it would give the run a length of 0
        // instead of none.
        if (c.length1) opt.length[0] = c.length1;
        if (!c.map.empty()) {
            std::ofstream(dir / "map.tsv") << c.map;
            opt.map = (dir / "map.tsv").string();
        }
        const StatsRun r = runStats(listing, opt);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.inv, "");
        EXPECT_EQ(r.err, "spineStats: " + opt.repeats + ": " + c.err + "\n");
    }
    fs::remove_all(dir);
}
