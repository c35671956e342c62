#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "homblock.hpp"
#include "text.hpp"

using namespace spine;

namespace {
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
}  // namespace

TEST(HomBlock, Genome2OrdinalOfOddNames) {
    struct Case { std::string_view name; std::int64_t want; };
    const Case cases[] = {
        {"2_HomBlock_5", 5},
        {"2_HomBlock_0", 0},
        {"2_HomBlock_007", 7},
        {"2_HomBlock_-3", -3},
        {"2_HomBlock_+3", 3},
        {"2_HomBlock_", 0},                        // nothing left
        {"2_HomBlock_x", 0},                       // not a number
        {"2_HomBlock_9223372036854775807", kMax},
        {"2_HomBlock_9223372036854775808", kMax},  // saturates
        {"2_HomBlock_-9223372036854775809", kMin},
        {"17", 17},                                // no prefix: the text itself
        {"", 0},
        {"1_HomBlock_4", 0},                       // the genome-1 name is not a number
        {"HomBlock_4", 0},
        {"2_HomBlock_2_HomBlock_8", 8},            // every prefix goes
        {"2_2_HomBlock_HomBlock_5", 0},            // one pass: "2_HomBlock_5" is left
        {"12_HomBlock_3", 13},                     // the prefix inside: "1" + "3"
        {"2_HomBlock_1_2", 0},                     // a '_' left over
        {"x2_HomBlock_", 0},
        {"2_HomBlock_4\r", 0},
        {std::string_view("2_HomBlock_4\0", 13), 0},
    };
    std::string scratch;
    for (const auto& c : cases) {
        EXPECT_EQ(genome2Ordinal(c.name, scratch), c.want) << "name '" << c.name << "'";
        // The fast path agrees with the plain rule: remove every prefix, read the rest.
        std::string other;
        EXPECT_EQ(genome2Ordinal(c.name, scratch), parseDecimal(removeAll(c.name, kGenome2Prefix, other)));
    }
}

TEST(HomBlock, CollinearRunsOnRowSequences) {
    // A row is its genome-2 ordinal, or R for a reverse row; starts lists, for
    // every row, whether it starts a block ('S'), continues one ('.') or is
    // reverse ('-').
    constexpr std::int64_t R = kMin + 12345;  // marker, never an ordinal here
    struct Case { const char* what; std::vector<std::int64_t> rows; std::string_view starts; };
    const Case cases[] = {
        {"one run", {1, 2, 3}, "S.."},
        {"first row always starts", {7}, "S"},
        {"a gap starts a block", {1, 2, 4, 5}, "S.S."},
        {"falling ordinals are separate blocks", {3, 2, 1}, "SSS"},
        {"repeated ordinal starts a block", {4, 4}, "SS"},
        {"reverse row ends a run", {1, R, 2, 3}, "S-S."},
        {"run resumes only as a new block", {1, 2, R, 3}, "S.-S"},
        {"reverse rows first", {R, R, 5, 6}, "--S."},
        {"only reverse rows", {R, R}, "--"},
        {"difference wraps at int64 bounds", {kMax, kMin, kMin + 1}, "S.."},
        {"wrapping the other way is no run", {kMin, kMax}, "SS"},
        {"zero and negative ordinals count", {-1, 0, 1}, "S.."},
        {"first ordinal 1 after the initial 0 is still a start", {1}, "S"},
    };
    for (const auto& c : cases) {
        CollinearRuns runs;
        std::string got;
        for (std::int64_t r : c.rows) {
            if (r == R) {
                runs.reverseRow();
                got += '-';
            } else {
                got += runs.startsBlock(r) ? 'S' : '.';
            }
        }
        EXPECT_EQ(got, c.starts) << c.what;
    }
}
