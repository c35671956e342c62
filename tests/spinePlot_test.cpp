// spinePlot: reading listing rows, the title figures, text and axis helpers,
// the size-bounding layers, and whole SVG documents, which are checked with a
// real XML parser (xmllint) and a real SVG renderer (rsvg-convert).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "figure.hpp"
#include "layers.hpp"
#include "listing.hpp"
#include "model.hpp"
#include "output.hpp"
#include "plot.hpp"
#include "style.hpp"
#include "svgtext.hpp"

using namespace spine;
using namespace spine::plot;

namespace {

constexpr std::uint64_t kTwo63 = std::uint64_t{1} << 63;

// A listing row with the usual nine fields.
std::string row(std::string_view x0, std::string_view x1, std::string_view y0, std::string_view y1, long ord,
                std::string_view label, long c1 = 1, long c2 = 1) {
    std::string s;
    s.append(x0).append("\t").append(x1).append("\t1_HomBlock_x\t").append(y0).append("\t").append(y1);
    s += "\t2_HomBlock_" + std::to_string(ord) + "\t" + std::to_string(c1) + "\t" + std::to_string(c2) + "\t";
    s.append(label).append("\n");
    return s;
}

struct PlotRun {
    int status;
    std::string out, err;
};

PlotRun plotBytes(const std::string& data, std::string_view name = "in.tsv") {
    PlotRun r;
    Output o(&r.out), e(&r.err);
    r.status = runOnBytes(data, name, o, e);
    return r;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Checks an SVG document the way a user's tools would see it: well-formed XML,
// rendered to PNG by librsvg, and not blank: the picture changes when the data
// layers (every element with class="data", one per line) are taken out.
::testing::AssertionResult rendersWithData(const std::string& svg) {
    char dir[] = "/tmp/spinePlot_test.XXXXXX";
    if (!mkdtemp(dir)) return ::testing::AssertionFailure() << "mkdtemp failed";
    const std::string d = dir;
    const std::string full = d + "/full.svg", bare = d + "/bare.svg";
    {
        std::ofstream(full, std::ios::binary) << svg;
        std::istringstream in(svg);
        std::ofstream out(bare, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (line.find("class=\"data\"") == std::string::npos) out << line << '\n';
        }
    }
    const auto sh = [](const std::string& cmd) { return std::system(cmd.c_str()); };
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (sh("xmllint --noout " + full) != 0) {
        result = ::testing::AssertionFailure() << "xmllint rejects the SVG";
    } else if (sh("rsvg-convert -o " + full + ".png " + full) != 0 || sh("rsvg-convert -o " + bare + ".png " + bare) != 0) {
        result = ::testing::AssertionFailure() << "rsvg-convert cannot render the SVG";
    } else {
        const std::string a = readFile(full + ".png"), b = readFile(bare + ".png");
        if (a.size() < 8 || a.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
            result = ::testing::AssertionFailure() << "rsvg-convert wrote no PNG";
        } else if (a == b) {
            result = ::testing::AssertionFailure() << "the data layers draw nothing";
        }
    }
    sh("rm -rf " + d);
    return result;
}

}  // namespace

TEST(SpinePlotListing, ReadsRows) {
    struct Case {
        std::string line;
        std::uint64_t x0, x1, y0, y1, c1, c2;
        bool reverse;
        std::string label;
    } cases[] = {
        {"10\t20\ta\t30\t45\t2_HomBlock_3\t7\t8\tL", 10, 20, 30, 45, 7, 8, false, "L"},
        // Reverse: the genome-1 start pairs with the far genome-2 end, so it falls.
        {"10\t20\ta\t-30\t-45\t2_HomBlock_3\t7\t8\tRC", 10, 20, 45, 30, 7, 8, true, "RC"},
        // Ends written the other way round still rise (forward) or fall (reverse).
        {"20\t10\ta\t45\t30\t2_HomBlock_3\t1\t1\tHOM", 10, 20, 30, 45, 1, 1, false, "HOM"},
        {"20\t10\ta\t-30\t-45\t2_HomBlock_3\t1\t1\tRC", 10, 20, 45, 30, 1, 1, true, "RC"},
        // More leading fields: the circular numbers and label are the last three.
        {"1\t2\ta\t3\t4\t2_HomBlock_1\textra\t9\t5\t6\tB", 1, 2, 3, 4, 5, 6, false, "B"},
        // An empty label is a block name like any other.
        {"1\t2\ta\t3\t4\t2_HomBlock_1\t5\t6\t", 1, 2, 3, 4, 5, 6, false, ""},
        // Signs, and values beyond 64 bits limited as parseDecimal limits them.
        {"+1\t99999999999999999999\ta\t-0\t-99999999999999999999\tz\t+2\t-3\tX", 1, kTwo63 - 1, kTwo63, 0, 2, 3, true,
         "X"},
    };
    for (const Case& c : cases) {
        ListingRow lr;
        std::string scratch;
        const ListingCheck check = parseListingRow(c.line, lr, scratch);
        ASSERT_EQ(check.fault, ListingCheck::Fault::None) << c.line;
        const Row r = plotRow(lr);
        EXPECT_EQ(r.x0, c.x0) << c.line;
        EXPECT_EQ(r.x1, c.x1) << c.line;
        EXPECT_EQ(r.y0, c.y0) << c.line;
        EXPECT_EQ(r.y1, c.y1) << c.line;
        EXPECT_EQ(r.circ1, c.c1) << c.line;
        EXPECT_EQ(r.circ2, c.c2) << c.line;
        EXPECT_EQ(r.reverse, c.reverse) << c.line;
        EXPECT_EQ(r.label, c.label) << c.line;
    }
}

TEST(SpinePlotListing, LinesThatAreNotListingLinesStopWithTheirNumber) {
    const std::string good = row("1", "2", "3", "4", 1, "B");
    struct Case {
        std::string file, message;
    } cases[] = {
        {"1\t2\t3\n", "line 1: not a listing line (expected at least 9 tab-separated fields, found 3)"},
        // A HomBlk file given by mistake; line numbers count empty lines and CRLF.
        {good + "\r\n\r\n1\t10\t1_HomBlock_1\t1\t10\t2_HomBlock_1\r\n",
         "line 4: not a listing line (expected at least 9 tab-separated fields, found 6)"},
        {"x\t2\ta\t3\t4\t2_HomBlock_1\t5\t6\tB\n", "line 1: not a listing line (field 1, the genome-1 start, is not a whole number)"},
        {" 1\t2\ta\t3\t4\t2_HomBlock_1\t5\t6\tB\n", "line 1: not a listing line (field 1, the genome-1 start, is not a whole number)"},
        {"1\t\ta\t3\t4\t2_HomBlock_1\t5\t6\tB\n", "line 1: not a listing line (field 2, the genome-1 end, is not a whole number)"},
        {"1\t2\ta\t--3\t4\t2_HomBlock_1\t5\t6\tB\n", "line 1: not a listing line (field 4, the genome-2 start, is not a whole number)"},
        {"1\t2\ta\t3\t4.5\t2_HomBlock_1\t5\t6\tB\n", "line 1: not a listing line (field 5, the genome-2 end, is not a whole number)"},
        {good + "1\t2\ta\t3\t4\t2_HomBlock_1\tcircular\t6\tB\n",
         "line 2: not a listing line (field 7, the circular genome-1 number, is not a whole number)"},
        {"1\t2\ta\t3\t4\t2_HomBlock_1\tmore\tfields\t5\t6e2\tB\n",
         "line 1: not a listing line (field 10, the circular genome-2 number, is not a whole number)"},
    };
    for (const Case& c : cases) {
        const PlotRun r = plotBytes(c.file);
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_EQ(r.err, "spinePlot: in.tsv: " + c.message + "\n") << c.file;
        EXPECT_EQ(r.out, "") << "nothing is written before the whole input is checked";
    }
}

TEST(SpinePlotFigures, TitleLine) {
    const std::string max = "9223372036854775807";
    struct Case {
        std::string file, figures;
    } cases[] = {
        {"", "0 rows · 0 collinear blocks · 0 backbone blocks · 0 reverse rows · no aligned length"},
        {row("1", "1", "1", "1", 1, "B"),
         "1 row · 1 collinear block · 1 backbone block · 0 reverse rows · backbone rows cover 1 bp of genome 1, 100.00% "
         "of the 1 bp aligned"},
        // Ordinals 4, 5 form a block; the reverse row ends it; 6 starts another
        // (off the backbone); 8 does not follow 6; 9 follows 8 although its label
        // repeats an earlier block's, which is still one backbone block.
        {row("1", "100", "1", "100", 4, "B4") + row("101", "200", "101", "200", 5, "B4") +
             row("201", "250", "-300", "-250", 9, "RC") + row("251", "300", "400", "450", 6, "HOM") +
             row("301", "400", "500", "600", 8, "B8") + row("401", "500", "600", "700", 9, "B4"),
         "6 rows · 3 collinear blocks · 2 backbone blocks · 1 reverse row · backbone rows cover 400 bp of genome 1, "
         "80.00% of the 500 bp aligned"},
        // A reverse row between two forward rows with consecutive ordinals still
        // breaks the block; the share is rounded to hundredths of a percent, as
        // spineStats rounds it to four decimals.
        {row("1", "199", "1", "199", 1, "HOM") + row("200", "200", "-5", "-6", 7, "RC") +
             row("201", "300", "201", "300", 2, "B"),
         "3 rows · 2 collinear blocks · 1 backbone block · 1 reverse row · backbone rows cover 100 bp of genome 1, "
         "33.33% of the 300 bp aligned"},
        // Ordinals compare modulo 2^64, as spineTrace compares them.
        {"1\t10\tx\t1\t10\t2_HomBlock_9223372036854775807\t1\t1\tB\n"
         "11\t20\tx\t11\t20\t2_HomBlock_-9223372036854775808\t2\t2\tB\n",
         "2 rows · 1 collinear block · 1 backbone block · 0 reverse rows · backbone rows cover 20 bp of genome 1, "
         "100.00% of the 20 bp aligned"},
        // Lengths sum without wrapping round.
        {row("0", max, "1", "2", 1, "B") + row("0", max, "1", "2", 2, "B") + row("0", max, "1", "2", 3, "HOM"),
         "3 rows · 1 collinear block · 1 backbone block · 0 reverse rows · backbone rows cover "
         "18,446,744,073,709,551,615 bp of genome 1, 100.00% of the 18,446,744,073,709,551,615 bp aligned"},
    };
    for (const Case& c : cases) {
        Model model;
        ListingRow r;
        std::string scratch;
        std::istringstream in(c.file);
        for (std::string line; std::getline(in, line);) {
            ASSERT_EQ(parseListingRow(line, r, scratch).fault, ListingCheck::Fault::None) << line;
            ASSERT_TRUE(model.add(r));
        }
        model.finish();
        EXPECT_EQ(figuresLine(model.figures()), c.figures);
    }
}

TEST(SpinePlotText, XmlEscaping) {
    struct Case {
        std::string in;
        std::size_t max;
        std::string out;
    } cases[] = {
        {"plain name", SIZE_MAX, "plain name"},
        {"<b>&\"'", SIZE_MAX, "&lt;b&gt;&amp;&quot;&apos;"},
        {"&amp;", SIZE_MAX, "&amp;amp;"},
        {"caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\xa7\xac", SIZE_MAX, "caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\xa7\xac"},
        // Bytes XML cannot carry, or a reader would not see, are shown as \xHH.
        {std::string("a\x01\tb\x7f\rc") + '\0' + "d", SIZE_MAX, "a\\x01\\x09b\\x7F\\x0Dc\\x00d"},
        {"\xff\xc3", SIZE_MAX, "\\xFF\\xC3"},                     // stray byte, truncated sequence
        {"\xc0\xaf", SIZE_MAX, "\\xC0\\xAF"},                     // overlong '/'
        {"\xed\xa0\x80", SIZE_MAX, "\\xED\\xA0\\x80"},             // a UTF-16 surrogate
        {"\xef\xbf\xbe", SIZE_MAX, "\\xEF\\xBF\\xBE"},             // U+FFFE
        {"\xf4\x90\x80\x80", SIZE_MAX, "\\xF4\\x90\\x80\\x80"},    // beyond U+10FFFF
        {"\xc2\x85", SIZE_MAX, "\\xC2\\x85"},                     // C1 control
        // Cutting: by characters, never inside one, escapes counting four.
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcde\xe2\x80\xa6"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xe2\x80\xa6"},
        {"ab\xff", 5, "ab\xe2\x80\xa6"},
        {"a<b", 2, "a\xe2\x80\xa6"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendXmlText(out, c.in, c.max);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(SpinePlotText, Numbers) {
    const std::pair<std::uint64_t, std::string> grouped[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456789, "123,456,789"}, {UINT64_MAX, "18,446,744,073,709,551,615"}};
    for (const auto& [v, s] : grouped) {
        std::string out;
        appendGrouped(out, v);
        EXPECT_EQ(out, s);
    }
    const std::pair<std::int64_t, std::string> tenths[] = {{0, "0"}, {5, "0.5"}, {125, "12.5"}, {-30, "-3"}, {-7, "-0.7"}};
    for (const auto& [v, s] : tenths) {
        std::string out;
        appendTenths(out, v);
        EXPECT_EQ(out, s);
    }
    EXPECT_EQ(toTenths(12.34), 123);
    EXPECT_EQ(toTenths(2.25), 23);  // halves round away from zero
    EXPECT_EQ(toTenths(-2.25), -23);
}

TEST(SpinePlotAxis, TicksInUnitsThatFitTheGenome) {
    struct Case {
        std::uint64_t max;
        bool genome;
        std::uint64_t step;
        std::string unit;
        std::vector<std::string> labels;  // of the first ticks
    } cases[] = {
        {1, true, 1, "bp", {"0", "1"}},
        {999, true, 200, "bp", {"0", "200", "400"}},
        {1500, true, 500, "kb", {"0", "0.5", "1.0", "1.5"}},
        {16569, true, 5000, "kb", {"0", "5", "10", "15"}},
        {275287, true, 50000, "kb", {"0", "50", "100"}},
        {4938920, true, 1000000, "Mb", {"0", "1", "2"}},
        {30000000000, true, 5000000000, "Gb", {"0", "5", "10"}},
        {UINT64_MAX, true, 5000000000000000000, "Eb", {"0", "5", "10"}},
        {6, false, 1, "", {"0", "1", "2"}},
        {7, false, 2, "", {"0", "2", "4"}},
        {9999999, false, 2000000, "", {"0", "2,000,000", "4,000,000"}},
        {10000000, false, 2000000, "millions", {"0", "2", "4"}},
        {2500000000, false, 500000000, "billions", {"0", "0.5", "1.0"}},
        {UINT64_MAX, false, 5000000000000000000, "quintillions", {"0", "5", "10"}},
    };
    for (const Case& c : cases) {
        const Axis a = c.genome ? genomeAxis(c.max) : countAxis(c.max);
        EXPECT_EQ(a.step, c.step) << c.max;
        EXPECT_EQ(a.unitName, c.unit) << c.max;
        EXPECT_LE(c.max / a.step, 6u) << "at most seven ticks";
        for (std::size_t i = 0; i < c.labels.size(); ++i) EXPECT_EQ(tickLabel(a, i * a.step), c.labels[i]) << c.max;
    }
}

TEST(SpinePlotLayers, GridKeepsMarksWhenItCoarsens) {
    CellGrid g(4, 4);
    g.cover(3, 3);
    g.mark(0, 0, kHomClass);
    g.mark(3, 3, kReverseClass);
    g.cover(7, 0);  // two cells become one along x
    EXPECT_EQ(g.shiftX(), 1u);
    EXPECT_EQ(g.at(0, 0), kHomClass);
    EXPECT_EQ(g.at(1, 3), kReverseClass);
    EXPECT_EQ(g.at(3, 3), kNothing);
    g.cover(0, 100);  // 100 >> 5 = 3: five halvings along y
    EXPECT_EQ(g.shiftY(), 5u);
    EXPECT_EQ(g.at(0, 0), kHomClass);
    EXPECT_EQ(g.at(1, 0), kReverseClass);
    g.mark(1, 0, 4);  // the higher class wins a shared cell
    EXPECT_EQ(g.at(0, 0), 4);
    // On a 2 x 2 picture of [0, 7] x [0, 100] both cells land at the bottom left.
    const std::vector<std::uint8_t> px = toPixels(g, 7, 100, 2, 2);
    EXPECT_EQ(px, (std::vector<std::uint8_t>{kNothing, kNothing, 4, kNothing}));
}

TEST(SpinePlotLayers, FewRowsAreKeptExactly) {
    SegmentLayer layer(64, 64, 8);
    for (std::uint64_t i = 0; i < 8; ++i) layer.add(Segment{i * 10, i * 10, i * 10 + 1, i * 10 + 1, kHomClass, i > 0});
    layer.finish();
    EXPECT_FALSE(layer.reduced());
    ASSERT_EQ(layer.segments().size(), 8u);
    EXPECT_EQ(layer.segments()[7].x0, 70u);
    EXPECT_TRUE(layer.grid().empty());
}

TEST(SpinePlotLayers, CollinearChainBecomesOneLine) {
    SegmentLayer layer(64, 64, 8);
    for (std::uint64_t i = 0; i < 100000; ++i) {
        // 100 bp rows with small gaps, as the rows of one collinear block.
        layer.add(Segment{i * 103 + 1, i * 101 + 1, i * 103 + 100, i * 101 + 100, 3, i > 0});
    }
    layer.finish();
    EXPECT_TRUE(layer.reduced());
    ASSERT_EQ(layer.segments().size(), 1u);
    const Segment& s = layer.segments()[0];
    EXPECT_EQ(s.x0, 1u);
    EXPECT_EQ(s.y0, 1u);
    EXPECT_EQ(s.x1, 99999u * 103 + 100);
    EXPECT_EQ(s.y1, 99999u * 101 + 100);
}

TEST(SpinePlotLayers, ChainsAreNotJoinedAcrossJumps) {
    // A rising chain that wraps round the end of genome 2, a falling chain, rows
    // of changing labels, and a chain that goes on along the same diagonal after
    // an unaligned stretch: five lines, none drawn across a jump or the stretch.
    SegmentLayer layer(64, 64, 8);
    const std::uint64_t n = 1000, top = 1000 * 1000;
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t y = (i * 1000 + top / 2) % top;
        layer.add(Segment{i * 1000, y, i * 1000 + 999, y + 999, 3, i > 0});
    }
    for (std::uint64_t i = 0; i < n; ++i) {
        layer.add(Segment{top + i * 1000, top - i * 1000, top + i * 1000 + 999, top - i * 1000 - 999, kReverseClass, i > 0});
    }
    for (std::uint64_t i = 0; i < n; ++i) {
        layer.add(Segment{2 * top + i * 1000, i * 1000, 2 * top + i * 1000 + 999, i * 1000 + 999, 4, false});
    }
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t at = i * 1000 + (i < n / 2 ? 0 : top / 5);
        layer.add(Segment{3 * top + at, at, 3 * top + at + 999, at + 999, 5, i > 0});
    }
    layer.finish();
    ASSERT_TRUE(layer.reduced());
    std::size_t rising = 0, falling = 0, diagonal = 0;
    for (const Segment& s : layer.segments()) {
        ASSERT_LT(s.x1 - s.x0, top) << "a line spans two chains";
        if (s.cls == 5) {
            EXPECT_LT(s.x1 - s.x0, top / 2) << "a line crosses the unaligned stretch";
            ++diagonal;
        }
        if (s.cls == 3) {
            EXPECT_LE(s.y0, s.y1);
            EXPECT_LT(s.y1 - s.y0, top / 2 + 1000) << "a line crosses the wrap";
            ++rising;
        }
        if (s.cls == kReverseClass) {
            EXPECT_GE(s.y0, s.y1);
            ++falling;
        }
    }
    EXPECT_EQ(rising, 2u);
    EXPECT_EQ(falling, 1u);
    EXPECT_EQ(diagonal, 2u);
}

TEST(SpinePlotLayers, ScatteredRowsStayWithinTheBudget) {
    std::mt19937_64 rng(5);
    SegmentLayer layer(64, 64, 64);
    MarkLayer marks(64, 64, 64);
    for (int i = 0; i < 50000; ++i) {
        const std::uint64_t x = rng() % 1000000, y = rng() % 1000000, len = rng() % 400000;
        layer.add(Segment{x, y, x + len, y + len, static_cast<std::uint8_t>(1 + rng() % 7), rng() % 2 == 0});
        marks.add(Mark{rng() % 50000, rng() % 50000, static_cast<std::uint8_t>(1 + rng() % 7)});
        ASSERT_LE(layer.segments().size(), 64u);
        ASSERT_LE(marks.marks().size(), 64u);
    }
    layer.finish();
    EXPECT_TRUE(layer.reduced());
    EXPECT_FALSE(layer.grid().empty());
    EXPECT_GE(layer.segments().size(), 1u) << "the longest rows stay lines";
    EXPECT_TRUE(marks.reduced());
    EXPECT_TRUE(marks.marks().empty());
}

TEST(SpinePlotSvg, ListingRendersWithEveryKindOfRow) {
    const std::string file = row("1", "1000", "1", "1000", 1, "2_HomBlock_1", 3, 3) +
                             row("1001", "2000", "1001", "2000", 2, "2_HomBlock_1", 4, 4) +
                             row("2001", "2500", "-2600", "-3000", 5, "RC", 5, 6) +
                             row("2501", "3000", "5000", "5400", 9, "HOM", 6, 9) +
                             row("3001", "5000", "3001", "5000", 3, "2_HomBlock_3", 1, 1);
    const PlotRun r = plotBytes(file, "pylori.listing");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(rendersWithData(r.out));
    EXPECT_NE(r.out.find("<title>pylori: synteny"), std::string::npos) << "the title names the pair";
    EXPECT_EQ(r.out.find("pylori.listing"), std::string::npos) << "not the file";
    EXPECT_NE(r.out.find("5 rows · 3 collinear blocks · 2 backbone blocks · 1 reverse row"), std::string::npos);
    EXPECT_NE(r.out.find("position in genome 1 (kb)"), std::string::npos);
    EXPECT_EQ(r.out.find("Large input"), std::string::npos) << "a small listing is drawn exactly";
    // Each row class has its own data path: two backbone colours, HOM, RC, in
    // both panels.
    std::size_t paths = 0;
    for (std::size_t at = 0; (at = r.out.find("class=\"data\"", at)) != std::string::npos; ++at) ++paths;
    EXPECT_EQ(paths, 8u);
}

TEST(SpinePlotSvg, InputTextIsEscaped) {
    const std::string file = row("1", "10", "1", "10", 1, "<script>&x</script>") +
                             row("11", "20", "11", "20", 2, std::string("bad\xff\x01\"'", 7)) +
                             row("21", "30", "21", "30", 3, "]]><!--");
    const PlotRun r = plotBytes(file, "a&b <c>.listing");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(rendersWithData(r.out));
    EXPECT_EQ(r.out.find("<script"), std::string::npos);
    EXPECT_EQ(r.out.find("<!--"), std::string::npos);
    EXPECT_NE(r.out.find("&lt;script&gt;&amp;x&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(r.out.find("bad\\xFF\\x01&quot;&apos;"), std::string::npos);
    EXPECT_NE(r.out.find("<title>a&amp;b &lt;c&gt;: synteny"), std::string::npos);
}

TEST(SpinePlotSvg, TitleNamesThePair) {
    struct Case {
        std::string_view path, pair;
    } cases[] = {
        {"results/a_vs_b/a_vs_b.listing", "a_vs_b"}, {"a_vs_b.listing", "a_vs_b"}, {"x.oriented.listing", "x.oriented"},
        {"dir.d/listing", "listing"},                 {".listing", ".listing"},    {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(pairName(c.path), c.pair) << c.path;
}

// An inversion that runs over the end of the listing (genome 1 is a circle) is
// one inversion in the legend, as in spineStats' table, though it is boxed in
// two parts at opposite corners.
TEST(SpinePlotSvg, InversionOverTheEndCountsOnce) {
    const std::string file = row("1", "100", "-900", "-1000", 1, "RC", 1, 1) +
                             row("101", "500", "101", "500", 2, "HOM", 2, 3) +
                             row("501", "600", "-800", "-899", 3, "RC", 3, 2);
    const PlotRun r = plotBytes(file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(">1 run of reverse rows"), std::string::npos);
    const std::size_t boxes = r.out.find("class=\"inversions\"");
    ASSERT_NE(boxes, std::string::npos);
    const std::string path = r.out.substr(boxes, r.out.find('\n', boxes) - boxes);
    EXPECT_EQ(std::count(path.begin(), path.end(), 'Z'), 2) << path;
}

TEST(SpinePlotSvg, LargeScatteredInputStaysSmall) {
    // The hardest case for the size of the picture: long rows all over the
    // plot, and circular numbers at random, in every colour.
    std::mt19937_64 rng(11);
    std::string file;
    const char* labels[] = {"HOM", "RC", "a", "b", "c", "d", "e", "f"};
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        const std::uint64_t x = rng() % 5000000, y = rng() % 5000000, len = 1 + rng() % 800000;
        const std::string_view label = labels[rng() % 8];
        const bool rev = label == "RC";
        const std::string sign = rev ? "-" : "";
        file += row(std::to_string(x), std::to_string(x + len), sign + std::to_string(y), sign + std::to_string(y + len),
                    i, label, static_cast<long>(rng() % n), static_cast<long>(rng() % n));
    }
    const PlotRun r = plotBytes(file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(r.out.size(), std::size_t{3} << 20);
    EXPECT_NE(r.out.find("Large input, reduced to stay small"), std::string::npos);
    EXPECT_NE(r.out.find("Dot plot: 100,000 rows drawn as "), std::string::npos);
    EXPECT_NE(r.out.find("Circular orders: 100,000 marks merged into "), std::string::npos);
    EXPECT_TRUE(rendersWithData(r.out));
}

TEST(SpinePlotSvg, NoArgumentsGivesUsage) {
    std::string out, err;
    Output o(&out), e(&err);
    EXPECT_EQ(run({}, o, e), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "spinePlot: missing LISTING\n" + std::string(kUsage));
}

// Eleven backbone blocks (a real pair of complete strains has as many): eight
// colours go round, so every block carries its number in both panels and the
// legend ties numbers to names; each inversion gets one box.
TEST(SpinePlotSvg, EveryBackboneBlockIsNumberedAndInversionsAreBoxed) {
    std::string file;
    long pos = 1, c = 1;
    for (int b = 0; b < 11; ++b) {
        // Two rows per block, far apart so their labels do not clash.
        for (int k = 0; k < 2; ++k, ++c, pos += 1000)
            file += row(std::to_string(pos), std::to_string(pos + 999), std::to_string(pos), std::to_string(pos + 999),
                        c, "2_HomBlock_" + std::to_string(2 * b + 1), c, c);
        // Between blocks, a reverse row; blocks 3 and 4 are split by a run of two.
        const int reverse = b == 3 ? 2 : 1;
        for (int k = 0; k < reverse; ++k, ++c, pos += 1000)
            file += row(std::to_string(pos), std::to_string(pos + 999), "-" + std::to_string(200000 - pos),
                        "-" + std::to_string(200999 - pos), c, "RC", c, 1000 - c);
    }
    const PlotRun r = plotBytes(file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(rendersWithData(r.out));
    // The numbers 1..11 once in each panel, each in its block's colour.
    std::string labels;
    for (std::size_t at = 0; (at = r.out.find("<g class=\"labels\"", at)) != std::string::npos; ++at)
        labels += r.out.substr(at, r.out.find("</g>", at) - at);
    for (int b = 1; b <= 11; ++b) {
        const std::string label = "\">" + std::to_string(b) + "</text>";
        std::size_t n = 0;
        for (std::size_t at = 0; (at = labels.find(label, at)) != std::string::npos; ++at) ++n;
        EXPECT_EQ(n, 2u) << "block " << b;
        EXPECT_NE(r.out.find(">" + std::to_string(b) + " 2_HomBlock_" + std::to_string(2 * b - 1) + "</text>"),
                  std::string::npos)
            << "legend entry of block " << b;
    }
    // Block 9 takes the first colour again: the numbers tell 1 and 9 apart.
    EXPECT_NE(r.out.find("fill=\"#332288\">9</text>"), std::string::npos);
    // 11 reverse runs: ten single rows and one of two rows falling by one.
    const std::size_t boxes = r.out.find("class=\"inversions\"");
    ASSERT_NE(boxes, std::string::npos);
    const std::string path = r.out.substr(boxes, r.out.find('\n', boxes) - boxes);
    EXPECT_EQ(std::count(path.begin(), path.end(), 'Z'), 11) << path;
    EXPECT_NE(r.out.find("11 runs of reverse rows in falling genome-2 order, boxed"), std::string::npos);
    EXPECT_NE(r.out.find("stroke-dasharray"), std::string::npos) << "the anti-diagonal";
}

namespace {

// The pieces of the dashed guide line ("Mx yLx y" each) in a plot's SVG.
std::vector<std::array<double, 4>> guidePieces(const std::string& svg) {
    const std::string key = "stroke-dasharray=\"4 4\" fill=\"none\" d=\"";
    const std::size_t at = svg.find(key);
    std::vector<std::array<double, 4>> pieces;
    if (at == std::string::npos) return pieces;
    const std::size_t from = at + key.size();
    std::string d = svg.substr(from, svg.find('"', from) - from);
    std::replace(d.begin(), d.end(), 'M', ' ');
    std::replace(d.begin(), d.end(), 'L', ' ');
    std::istringstream in(d);
    std::array<double, 4> p;
    while (in >> p[0] >> p[1] >> p[2] >> p[3]) pieces.push_back(p);
    return pieces;
}

}  // namespace

TEST(SpinePlotSvg, SymmetryLineRunsThroughOriginsAndTermini) {
    // Two 1000 bp genomes: a forward stretch and an inversion, so the dot plot
    // has rows and the guide line is drawn.
    const std::string file = row("1", "400", "1", "400", 1, "A", 1, 1) + row("401", "600", "-401", "-600", 2, "RC", 2, 2) +
                             row("601", "1000", "601", "1000", 3, "A", 3, 3);
    const auto pixelX = [](double x) { return kLeft1 + kPad + x * kPlot / 1000.0; };
    const auto pixelY = [](double y) { return kTop + kPad + kPlot - y * kPlot / 1000.0; };
    const auto has = [](const std::vector<std::array<double, 4>>& pieces, double x, double y) {
        for (const auto& p : pieces)
            for (int k = 0; k < 4; k += 2)
                if (std::abs(p[k] - x) < 0.11 && std::abs(p[k + 1] - y) < 0.11) return true;
        return false;
    };
    // Without tables: the anti-diagonal, no marks.
    PlotRun r = plotBytes(file);
    ASSERT_EQ(r.status, 0) << r.err;
    auto pieces = guidePieces(r.out);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(r.out.find("class=\"replication\""), std::string::npos);
    EXPECT_NE(r.out.find("dashed: the anti-diagonal"), std::string::npos);

    struct Case {
        const char* what;
        Replication rep;
        std::size_t pieces;  // pieces the two arms are cut into at the panel's edges
    } cases[] = {
        // Origins off position 1, termini not opposite them.
        {"estimated", {{1000, 1000}, {201, 601}, {701, 101}, {OriginSource::Estimated, OriginSource::Estimated}}, 4},
        // Origins at position 1 and termini opposite: the anti-diagonal again.
        {"default", {{1000, 1000}, {1, 1}, {0, 0}, {OriginSource::Default, OriginSource::Default}}, 4},
    };
    for (const Case& c : cases) {
        Output o(&r.out), e(&r.err);
        r.out.clear();
        r.err.clear();
        r.status = runOnBytes(file, "in.tsv", o, e, {}, &c.rep);
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_TRUE(rendersWithData(r.out)) << c.what;
        pieces = guidePieces(r.out);
        EXPECT_EQ(pieces.size(), c.pieces) << c.what;
        const double t1 = c.rep.terminus[0] ? static_cast<double>(c.rep.terminus[0]) : 501;
        const double t2 = c.rep.terminus[1] ? static_cast<double>(c.rep.terminus[1]) : 501;
        EXPECT_TRUE(has(pieces, pixelX(static_cast<double>(c.rep.origin[0])), pixelY(static_cast<double>(c.rep.origin[1]))))
            << c.what << ": the line misses (origin1, origin2)";
        EXPECT_TRUE(has(pieces, pixelX(t1), pixelY(t2))) << c.what << ": the line misses (terminus1, terminus2)";
        for (const auto& p : pieces) {
            // Every piece falls (pixel y grows with x) and stays in the panel.
            EXPECT_GT((p[2] - p[0]) * (p[3] - p[1]), 0) << c.what;
            for (int k = 0; k < 4; k += 2) {
                EXPECT_GE(p[k], pixelX(0) - 0.1) << c.what;
                EXPECT_LE(p[k], pixelX(1000) + 0.1) << c.what;
                EXPECT_GE(p[k + 1], pixelY(1000) - 0.1) << c.what;
                EXPECT_LE(p[k + 1], pixelY(0) + 0.1) << c.what;
            }
            // With the default axis every piece lies on the anti-diagonal (one
            // bp off, since position 1 is the first base).
            if (c.rep.terminus[0] == 0) {
                const double u = (p[0] - pixelX(0)) / kPlot, v = (pixelY(0) - p[1]) / kPlot;
                EXPECT_NEAR(std::fmod(u + v + 0.5, 1.0), 0.5, 0.003) << c.what;
            }
        }
        const std::size_t marks = r.out.find("<g class=\"replication\"");
        ASSERT_NE(marks, std::string::npos) << c.what;
        for (const char* label : {">ori</text>", ">ter</text>"}) {
            std::size_t n = 0;
            for (std::size_t at = r.out.find(label, marks); at != std::string::npos; at = r.out.find(label, at + 1)) ++n;
            EXPECT_EQ(n, 2u) << c.what << ": " << label << " on each axis";
        }
        EXPECT_EQ(r.out.find("dashed: the anti-diagonal"), std::string::npos) << c.what;
        EXPECT_NE(r.out.find(c.rep.source[0] == OriginSource::Estimated ? "Origin of genome 1 estimated"
                                                                          : "Origin of genome 1 at position 1"),
                  std::string::npos)
            << c.what;
    }
}
