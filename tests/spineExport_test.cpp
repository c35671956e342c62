// spineExport: placing segments on records (concatenated, or turned and moved
// by spineOrient), GFF3 escaping, the BED and GFF3 text of a small listing, and
// the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "capture.hpp"
#include "export.hpp"

using namespace spine;
using namespace spine::exporter;

namespace {

// Result of one in-memory run: the status that runOnBytes returned, with the text it sent to its
// output and error streams gathered in separate strings, so a test can check that a failure wrote
// nothing to out.
struct ExportRun {
    int status;
    std::string out, err;
};

// Runs the exporter on listing text without going through parseOptions. opt is a copy, so the
// filled-in listing name and haveTarget don't reach the caller, which may reuse its own Options
// for the next run. The default name "in.listing" is the one the messages in the Failures test
// quote.
ExportRun exportBytes(const std::string& listing, Options opt, const Genome genomes[2]) {
    ExportRun r;
    Output o(&r.out), e(&r.err);
    if (opt.listing.empty()) opt.listing = "in.listing";
    opt.haveTarget = true;
    r.status = runOnBytes(listing, opt.listing, opt, genomes, o, e);
    return r;
}

Genome placed(std::vector<Record> records) { return Genome::placed(std::move(records)); }

// Writes each piece as record:lo-hi and a strand sign, with a space after every piece, the last
// included. lo and hi are positions within the record, counted from 1, and lo stays the smaller
// one even on a turned record.
std::string show(const std::vector<Piece>& pieces) {
    std::string s;
    for (const Piece& p : pieces)
        s += std::to_string(p.record) + ":" + std::to_string(p.lo) + "-" + std::to_string(p.hi) + (p.turned ? "- " : "+ ");
    return s;
}

}  // namespace

TEST(SpineExport, Locate) {
    // Records a (10 bp), b (5 bp, turned), c (20 bp), laid out as spineOrient's
    // map puts them: b first, then c, then a.
    const Genome mapped = placed({{"a", 26, 10, false}, {"b", 1, 5, true}, {"c", 6, 20, false}});
    // concatenated lays the records end to end in the given order, whatever their start fields
    // say: a takes 1..10, b 11..15 and c 16..35. In mapped the starts count instead, and the
    // expected indexes follow them: b is 0, c is 1, a is 2.
    const Genome plain = Genome::concatenated({{"a", 0, 10, false}, {"b", 0, 5, false}, {"c", 0, 20, false}});
    struct Case { const Genome* g; std::int64_t lo, hi; const char* want; };
    // In a turned record of length n, oriented offset i is position n + 1 - i. For mapped 4..7, b
    // covers 1..5, so 4 and 5 become 2 and 1, shown as 1-2-; then 6 and 7 are the first two bases
    // of c. A range only partly inside the records, such as plain 30..40, fails as a whole and is
    // not clipped.
    const Case cases[] = {
        {&plain, 1, 10, "0:1-10+ "},
        {&plain, 11, 11, "1:1-1+ "},
        {&plain, 9, 17, "0:9-10+ 1:1-5+ 2:1-2+ "},
        {&plain, 35, 35, "2:20-20+ "},
        {&plain, 36, 36, nullptr},  // past the last record
        {&plain, 30, 40, nullptr},
        // b is turned: oriented 1..5 were b's 5..1.
        {&mapped, 1, 1, "0:5-5- "},
        {&mapped, 2, 4, "0:2-4- "},
        {&mapped, 4, 7, "0:1-2- 1:1-2+ "},
        {&mapped, 26, 35, "2:1-10+ "},
    };
    for (const Case& c : cases) {
        std::vector<Piece> pieces;
        const bool ok = c.g->locate(c.lo, c.hi, pieces);
        // A null want means locate must return false; what it left in pieces is then not looked
        // at.
        if (!c.want) {
            EXPECT_FALSE(ok) << c.lo << ".." << c.hi;
            continue;
        }
        ASSERT_TRUE(ok) << c.lo << ".." << c.hi;
        EXPECT_EQ(show(pieces), c.want) << c.lo << ".." << c.hi;
    }
    // A genome built from a name alone is a single record of unknown length, so a far position is
    // accepted rather than taken as past the end.
    Genome one("chr");
    std::vector<Piece> pieces;
    ASSERT_TRUE(one.locate(5, 1000000000, pieces));
    EXPECT_EQ(show(pieces), "0:5-1000000000+ ");
}

TEST(SpineExport, Gff3Escaping) {
    // The two expected columns differ only for a space and for '>', which are escaped in a seqid
    // but kept in an attribute value. Separators, '%', control bytes and non-ASCII bytes are
    // escaped in both, byte by byte in uppercase hex, so a two-byte UTF-8 letter gives two
    // escapes.
    struct Case { std::string text, seqid, value; };
    const Case cases[] = {
        {"chr1", "chr1", "chr1"},
        {"a b", "a%20b", "a b"},
        {"x;y=z&w,v%", "x%3By%3Dz%26w%2Cv%25", "x%3By%3Dz%26w%2Cv%25"},
        {">contig|1", "%3Econtig|1", ">contig|1"},
        {std::string("t\tn\nr\r\x01\x7f", 8), "t%09n%0Ar%0D%01%7F", "t%09n%0Ar%0D%01%7F"},
        {"\xc3\xa9", "%C3%A9", "%C3%A9"},
    };
    for (const Case& c : cases) {
        std::string s, v;
        appendSeqid(s, c.text);
        appendAttributeValue(v, c.text);
        EXPECT_EQ(s, c.seqid);
        EXPECT_EQ(v, c.value);
    }
}

TEST(SpineExport, BedAndGff3OfASmallListing) {
    // Row 1 forward on genome-2 record b; rows 2 (reversed) and 3 run over the
    // end of record a into b and become two features each.
    const std::string listing =
        "1\t100\t1_HomBlock_1\t21\t120\t2_HomBlock_2\t1\t2\t2_HomBlock_1\n"
        "201\t250\t1_HomBlock_2\t-1\t-50\t2_HomBlock_1\t2\t1\tRC\n"
        "301\t320\t1_HomBlock_3\t11\t30\t2_HomBlock_3\t3\t3\tHOM\n";
    // Record a ends at 20, so row 1's 21..120 is b 1..100. Row 2's -1..-50 covers 1..50, which
    // splits into a 1..20 and b 1..30; row 3's 11..30 splits into a 11..20 and b 1..10.
    const Genome genomes[2] = {Genome("chrA"), Genome::concatenated({{"a", 0, 20, false}, {"b", 0, 200, false}})};
    Options opt;
    opt.format = Format::Bed;
    opt.genome = 0;
    ExportRun r = exportBytes(listing, opt, genomes);
    ASSERT_EQ(r.status, 0) << r.err;
    // BED starts count from 0 and ends are exclusive, so 1..100 becomes 0 and 100. Row 2 gets '-'
    // here too, although its genome-1 ends ascend: the strand tells how the two segments lie to
    // each other.
    EXPECT_EQ(r.out,
              "chrA\t0\t100\t2_HomBlock_1\t0\t+\n"
              "chrA\t200\t250\tRC\t0\t-\n"
              "chrA\t300\t320\tHOM\t0\t+\n");
    opt.genome = 1;
    r = exportBytes(listing, opt, genomes);
    ASSERT_EQ(r.status, 0) << r.err;
    // Features come out by record, then start, then end, not in listing order: on b all three
    // start at 0, so their ends 10, 30 and 100 decide, and row 1 comes last.
    EXPECT_EQ(r.out,
              "a\t0\t20\tRC\t0\t-\n"
              "a\t10\t20\tHOM\t0\t+\n"
              "b\t0\t10\tHOM\t0\t+\n"
              "b\t0\t30\tRC\t0\t-\n"
              "b\t0\t100\t2_HomBlock_1\t0\t+\n");
    opt.format = Format::Gff3;
    r = exportBytes(listing, opt, genomes);
    ASSERT_EQ(r.status, 0) << r.err;
    // GFF3 keeps positions counted from 1 with inclusive ends. A split row numbers its pieces
    // along the genome, even when reversed, so row 2 gives row2.1 on a and row2.2 on b; an unsplit
    // row has no suffix.
    EXPECT_EQ(r.out,
              "##gff-version 3\n"
              "##sequence-region a 1 20\n"
              "##sequence-region b 1 200\n"
              "a\tspine\tsyntenic_region\t1\t20\t.\t-\t.\tID=row2.1;Name=RC;partner=chrA:201-250;circular1=2;circular2=1\n"
              "a\tspine\tsyntenic_region\t11\t20\t.\t+\t.\tID=row3.1;Name=HOM;partner=chrA:301-320;circular1=3;circular2=3\n"
              "b\tspine\tsyntenic_region\t1\t10\t.\t+\t.\tID=row3.2;Name=HOM;partner=chrA:301-320;circular1=3;circular2=3\n"
              "b\tspine\tsyntenic_region\t1\t30\t.\t-\t.\tID=row2.2;Name=RC;partner=chrA:201-250;circular1=2;circular2=1\n"
              "b\tspine\tsyntenic_region\t1\t100\t.\t+\t.\tID=row1;Name=2_HomBlock_1;partner=chrA:1-100;circular1=1;"
              "circular2=2\n");
    opt.genome = 0;
    r = exportBytes(listing, opt, genomes);
    ASSERT_EQ(r.status, 0) << r.err;
    // chrA has no known length, so no sequence-region line is written for it. The genome-2 side
    // doesn't split these features; its pieces are listed in partner, joined by a plain comma that
    // separates values and so isn't escaped.
    EXPECT_EQ(r.out,
              "##gff-version 3\n"
              "chrA\tspine\tsyntenic_region\t1\t100\t.\t+\t.\tID=row1;Name=2_HomBlock_1;partner=b:1-100;circular1=1;"
              "circular2=2\n"
              "chrA\tspine\tsyntenic_region\t201\t250\t.\t-\t.\tID=row2;Name=RC;partner=a:1-20,b:1-30;circular1=2;"
              "circular2=1\n"
              "chrA\tspine\tsyntenic_region\t301\t320\t.\t+\t.\tID=row3;Name=HOM;partner=a:11-20,b:1-10;circular1=3;"
              "circular2=3\n");
}

TEST(SpineExport, TurnedRecordFlipsTheStrand) {
    // Genome 2 is one record of 100 bp that spineOrient turned: oriented 1..10
    // was 91..100 on the other strand.
    const std::string listing = "1\t10\t1_HomBlock_1\t1\t10\t2_HomBlock_1\t1\t1\t2_HomBlock_1\n";
    const Genome genomes[2] = {Genome("g1"), placed({{"r", 1, 100, true}})};
    Options opt;
    // The format is left at its default, which the expected line shows to be BED. The segment
    // itself runs forward, so the '-' comes from the turned record alone, and 91..100 is written
    // as 90 and 100.
    opt.genome = 1;
    const ExportRun r = exportBytes(listing, opt, genomes);
    EXPECT_EQ(r.out, "r\t90\t100\t2_HomBlock_1\t0\t-\n");
}

TEST(SpineExport, Failures) {
    const Genome genomes[2] = {Genome("g1"), Genome::concatenated({{"a", 0, 20, false}})};
    struct Case { std::string listing, message; };
    const Case cases[] = {
        {"1\t2\t3\n", "spineExport: in.listing: line 1: not a listing line (expected at least 9 tab-separated fields, "
                      "found 3)\n"},
        {"1\t10\tx\t15\t25\ty\t1\t1\tHOM\n",
         "spineExport: in.listing: line 1: genome-2 segment 15..25 lies beyond the genome's records (20 bp in all)\n"},
        {"\n0\t10\tx\t1\t5\ty\t1\t1\tHOM\n",
         "spineExport: in.listing: line 2: genome-1 ends 0 and 10 are not positions from 1\n"},
    };
    for (const Case& c : cases) {
        Options opt;
        opt.genome = 1;
        // A good GFF3 run begins with header lines, so the empty out expected below also shows
        // that not even the header is written before a fault is found.
        opt.format = Format::Gff3;
        const ExportRun r = exportBytes(c.listing, opt, genomes);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message);
    }
}

// Records from a genome file of any format, from its index, and from the map;
// the readers' faults come through with the program's name.
TEST(SpineExport, RecordsFromGenomesIndexesAndMaps) {
    const auto dir = std::filesystem::temp_directory_path() / ("spineExport_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the path is returned. Binary mode keeps the line ends as given.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    struct Case {
        std::string path;
        bool map;
        std::string want;  // records as name:start:length(-), or the message
    };
    // Without a map, starts accumulate: seq1 has 6 bases, so seq2 starts at 7. The index needs
    // just name and length, as its seq2 line shows. From the map, the new start in the fourth
    // column orders the records, which puts b before a.
    const Case cases[] = {
        {write("g.fa", ">seq1 x\nACGT\nAC\n>seq2\nGG\n"), false, "seq1:1:6 seq2:7:2 "},
        {write("g.idx", "seq1\t100\t6\t60\t61\nseq2\t50\n"), false, "seq1:1:100 seq2:101:50 "},
        {write("g.gbk", "LOCUS       chrA  5 bp\nORIGIN\n        1 acgta\n//\n"), false, "chrA:1:5 "},
        {write("dup.fai", "seq1\t100\nseq1\t5\n"), false,
         "spineExport: " + (dir / "dup.fai").string() + ": line 2: record name 'seq1' given twice (first at line 1)\n"},
        {write("m.tsv", "a\t10\t1\t6\t-\t0\t9\t2\nb\t5\t11\t1\t+\t5\t0\t1\n"), true, "b:1:5 a:6:10- "},
        {write("bad.tsv", "a\t10\t1\t6\tx\t0\t9\t2\n"), true,
         "spineExport: " + (dir / "bad.tsv").string() +
             ": line 1: not a spineOrient map line (name, length, original start, new start, strand, forward bp, "
             "reverse bp, unit)\n"},
    };
    for (const Case& c : cases) {
        Genome g;
        const auto r = spine::testing::capture([&](Output&, Output& e) {
            return (c.map ? loadMap(c.path.c_str(), g, e) : loadRecords(c.path.c_str(), g, e)) ? 0 : 1;
        });
        // Starting from the error text means a load that succeeds but still prints something fails
        // the comparison as well.
        std::string got = r.err;
        if (r.status == 0)
            for (const Record& rec : g.records())
                got += rec.name + ":" + std::to_string(rec.start) + ":" + std::to_string(rec.length) +
                       (rec.turned ? "- " : " ");
        EXPECT_EQ(got, c.want) << c.path;
    }
    // The loop uses EXPECT, not ASSERT, so a failed case doesn't leave the test before this
    // cleanup.
    std::filesystem::remove_all(dir);
}

TEST(SpineExport, Options) {
    struct Case { std::vector<const char*> args; const char* error; };
    // A null error marks arguments that must be accepted: options may stand before or after the
    // operand, and values may follow '=' or come as the next argument. --map goes with --records1
    // but not with --records2, since the map already describes genome 2.
    const Case cases[] = {
        {{"l", "--bed1"}, nullptr},
        {{"--gff3-2", "l", "--map", "m", "--records1=f", "--name1", "chr"}, nullptr},
        {{"l"}, "give one of --bed1, --bed2, --gff3-1, --gff3-2"},
        {{"l", "--bed1", "--gff3-1"}, "give one of --bed1, --bed2, --gff3-1, --gff3-2, not two"},
        {{"--bed1"}, "missing LISTING"},
        {{"l", "m", "--bed1"}, "extra operand 'm'"},
        {{"l", "--bed2", "--map", "m", "--records2", "f"}, "--map and --records2 both describe genome 2's records: give one"},
        {{"l", "--bed1", "--name1", "a\tb"}, "--name1 needs a value without tabs or line ends"},
        {{"l", "--bed1", "--name1"}, "option --name1 needs a value"},
        {{"l", "--bed3"}, "unknown option '--bed3'"},
    };
    for (const Case& c : cases) {
        Options opt;
        const auto r = spine::testing::capture([&](Output& o, Output& e) {
            const auto status = parseOptions(c.args, opt, o, e);
            // parseOptions returns an empty optional when the run should go on; -1 stands for that
            // here, apart from the exit status 1 expected on an error.
            return status ? *status : -1;
        });
        if (c.error) {
            EXPECT_EQ(r.status, 1);
            // Only the first line is compared exactly; the usage text that follows just has to be
            // there.
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "spineExport: " + std::string(c.error));
            EXPECT_NE(r.err.find("usage: spineExport"), std::string::npos);
        } else {
            EXPECT_EQ(r.status, -1) << r.err;
        }
    }
}

