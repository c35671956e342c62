// common/genome: the four formats, plain and gzip, streamed record by record;
// sequences as the aligner gets them; lines longer than the read buffer; and
// the faults every genome-reading program reports alike (the whole table of odd
// inputs, run through every program, is tests/shell/genome_inputs.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <zlib.h>

#include "capture.hpp"
#include "genome.hpp"

using namespace spine;

namespace {

namespace fs = std::filesystem;

// Runs small genome files through the readers and checks what comes back, whether records or a
// fault. The fixture writes a file, plain or gzipped, into a temporary directory, and its read
// helper flattens the outcome into one string, so a table row needs just an input and the text
// expected from it. Tests that need the raw result, a sink that stops early or text held in memory
// call the readers directly. The directory is made before a test and deleted after it, so no test
// depends on files left by another.
class GenomeFiles : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time apart. Tests within one process
    // get the same path, which is why TearDown has to empty it before the next one starts.
    fs::path dir = fs::temp_directory_path() / ("genome_test_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary, so it is flushed and closed at the end of its statement, before
    // the path is handed back. Binary mode keeps "\r\n" and NUL bytes as given. The case tables
    // write their files while the array is being built, before the first read, so two rows must
    // not share a name.
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    std::string writeGz(const std::string& name, const std::string& bytes) {
        const auto p = (dir / name).string();
        gzFile gz = gzopen(p.c_str(), "wb");
        gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
        // Closing writes out the remaining compressed data and the gzip trailer; a read before
        // this would find a cut file.
        gzclose(gz);
        return p;
    }
    // "name:length:offset@line" per record and the sequences, or the message.
    static std::string read(const std::string& path, GenomeNeeds needs) {
        Genome g;
        GenomeProblem p;
        // A failed read returns the message a program would print, starting with "prog: ", in
        // place of the record list. Expected texts for faults and for good files can therefore sit
        // in the same column.
        if (!readGenome(path.c_str(), needs, g, p)) {
            return spine::testing::capture([&](Output&, Output& e) {
                       reportGenomeProblem(e, "prog", path, p);
                       return 1;
                   })
                .err;
        }
        std::string s(genomeFormatName(g.format));
        for (std::size_t i = 0; i < g.records.size(); ++i) {
            const GenomeRecord& r = g.records[i];
            s += " " + r.name + ":" + std::to_string(r.length) + ":" + std::to_string(r.offset) + "@" +
                 std::to_string(r.line);
            // Sequences run parallel to the records, by index. They are looked at only when they
            // were asked for, so a lengths-only read need not fill them.
            if (needs == GenomeNeeds::Sequences) s += "=" + g.sequences[i];
        }
        return s;
    }
};

TEST_F(GenomeFiles, FormatsByTheirContent) {
    const std::string fasta = "\n>r1 a description\nACGTac\nGT\n\n>r2\tx\nNNx X\n";
    struct Case {
        std::string path, lengths, sequences;
    } cases[] = {
        {write("a.fa", fasta), "FASTA r1:8:0@2 r2:4:8@6", "FASTA r1:8:0@2=ACGTacGT r2:4:8@6=NNxX"},
        {writeGz("a.txt", fasta), "FASTA r1:8:0@2 r2:4:8@6", "FASTA r1:8:0@2=ACGTacGT r2:4:8@6=NNxX"},
        {write("crlf.fa", ">r1\r\nAC\r\nGT\r\n"), "FASTA r1:4:0@1", "FASTA r1:4:0@1=ACGT"},
        // Multi-line FASTQ, a quality line starting with '@'.
        {write("r.fq", "@q1 x\nACG\nT\n+\n@III\n@q2\nGG\n+q2\nII\n"), "FASTQ q1:4:0@1 q2:2:4@6",
         "FASTQ q1:4:0@1=ACGT q2:2:4@6=GG"},
        {write("g.gbk",
               "LOCUS       chrA   12 bp    DNA\nDEFINITION  x.\nFEATURES   >1..3\nORIGIN\n        1 acgtacgtac\n"
               "       11 gt\n//\nLOCUS       chrB 2 bp\nORIGIN\n        1 nn\n//\n"),
         "GenBank chrA:12:0@1 chrB:2:12@8", "GenBank chrA:12:0@1=acgtacgtacgt chrB:2:12@8=nn"},
        {write("any.name", "c1\t+10\t4\t60\t61\nc2\t7\n"), "FASTA index c1:10:0@1 c2:7:10@2",
         "prog: " + (dir / "any.name").string() +
             ": a FASTA index holds the records' names and lengths, not their sequences: give the FASTA file\n"},
        {writeGz("i.fai.gz", "c1\t6\n"), "FASTA index c1:6:0@1", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.path, GenomeNeeds::Lengths), c.lengths) << c.path;
        // A row with no sequences text is checked for lengths only.
        if (!c.sequences.empty()) {
            EXPECT_EQ(read(c.path, GenomeNeeds::Sequences), c.sequences) << c.path;
        }
    }
}

TEST_F(GenomeFiles, LinesLongerThanTheBuffer) {
    // A chromosome on one line, longer than the reader's first buffer.
    std::string seq(3 << 20, 'A');
    // A lower-case letter at every seventh place makes the content depend on position, so a piece
    // lost, repeated or swapped where buffers join is likely to show, which a run of one letter
    // would hide.
    for (std::size_t i = 0; i < seq.size(); i += 7) seq[i] = 'c';
    const std::string path = writeGz("long.fa.gz", ">chr\n" + seq + "\n>p\nGG\n");
    Genome g;
    GenomeProblem p;
    ASSERT_TRUE(readGenome(path.c_str(), GenomeNeeds::Sequences, g, p));
    // Stops the test here if the count is wrong, since the lines below index both records.
    ASSERT_EQ(g.records.size(), 2u);
    EXPECT_EQ(g.sequences[0], seq);
    EXPECT_EQ(g.records[1].offset, static_cast<std::int64_t>(seq.size()));
    EXPECT_EQ(g.length, static_cast<std::int64_t>(seq.size()) + 2);
}

TEST_F(GenomeFiles, SinkStopsTheReading) {
    const std::string path = write("three.fa", ">a\nA\n>b\nC\n>c\nG\n");
    int seen = 0;
    GenomeProblem p;
    // The sink returns true for the first record and false for the second, so the third is never
    // delivered. A stopped read also returns false, and only the problem's kind, still None, tells
    // it from a fault.
    EXPECT_FALSE(streamGenome(
        path.c_str(), GenomeNeeds::Lengths, [&](const GenomeRecord&, std::string_view) { return ++seen < 2; }, p));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(p.kind, GenomeProblem::Kind::None);
}

TEST_F(GenomeFiles, Faults) {
    // Holds the bytes of a valid gzip file, from which two rows below are made: one cut in half,
    // one with its start kept and filler after it.
    std::string gz;
    {
        const std::string p = writeGz("whole.gz", ">a\n" + std::string(100000, 'A') + "\n");
        std::ifstream in(p, std::ios::binary);
        gz.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string d = dir.string() + "/";
    struct Case {
        std::string path, err;  // err after "prog: "
    } cases[] = {
        {write("e.fa", ""), d + "e.fa: empty file (no sequence records)"},
        {write("b.fa", " \n\r\n"), d + "b.fa: empty file (no sequence records)"},
        {write("z.fa", ">a\nAC\n>b\n\n>c\nG\n"), d + "z.fa: line 3: record 'b' has no sequence"},
        {write("zlast.fa", ">a\nAC\n>b\n"), d + "zlast.fa: line 3: record 'b' has no sequence"},
        {write("d.fa", ">a\nAC\n\n>b\nA\n>a\nG\n"), d + "d.fa: line 6: record name 'a' given twice (first at line 1)"},
        {write("n.fa", ">a\nAC\n> chr1 x\nG\n"),
         d + "n.fa: line 3: a record header without a name (a blank or nothing after '>')"},
        {write("p.fa", ">p1\nMKVLAAG\n"),
         d + "p.fa: line 2: 'L' in record 'p1' is not a nucleotide (A, C, G, T, U, N or another IUPAC code, either case)"},
        {write("gap.fa", ">a\nAC-GT\n"),
         d + "gap.fa: line 2: '-' in record 'a' is not a nucleotide (A, C, G, T, U, N or another IUPAC code, either case)"},
        {write("nul.fa", std::string(">a\nAC\0GT\n", 10)),
         d + "nul.fa: line 2: '\\x00' in record 'a' is not a nucleotide (A, C, G, T, U, N or another IUPAC code, "
             "either case)"},
        {write("t.txt", "just some text\n"),
         d + "t.txt: line 1: not a genome file: neither FASTA ('>'), FASTQ ('@'), GenBank ('LOCUS') nor a FASTA index "
             "(a record name, a tab and its length)"},
        {write("q.fq", "@a\nACGT\n+\nII\n"),
         d + "q.fq: line 4: the file ends inside record 'a' (started at line 1): its quality values are missing or cut "
             "short"},
        {write("q2.fq", "@a\nACGT\n@b\n"), d + "q2.fq: line 3: record 'a' has no '+' line before the next record"},
        {write("q3.fq", "@a\nAC\n+\nIII\n"), d + "q3.fq: line 4: record 'a' has more quality values than bases"},
        {write("q4.fq", "ACGT\n"), d + "q4.fq: line 1: not a genome file: neither FASTA ('>'), FASTQ ('@'), GenBank "
                                       "('LOCUS') nor a FASTA index (a record name, a tab and its length)"},
        {write("g.gbk", "LOCUS       a\nORIGIN\n        1 ac\n"),
         d + "g.gbk: line 3: the file ends inside record 'a' (started at line 1): no closing '//'"},
        {write("g2.gbk", "LOCUS       a\nORIGIN\n        1 ac\n//\nsome text\n"),
         d + "g2.gbk: line 5: text outside a GenBank record (expected LOCUS)"},
        {write("g3.gbk", "LOCUS       a\nLOCUS       b\n"), d + "g3.gbk: line 2: LOCUS before the '//' that ends record 'a'"},
        {write("g4.gbk", "LOCUS\nORIGIN\n"), d + "g4.gbk: line 1: a LOCUS line without a record name"},
        {write("g5.gbk", "LOCUS       a\nDEFINITION x\n//\n"), d + "g5.gbk: line 1: record 'a' has no sequence"},
        {write("i.fai", "r1\t6\nr2\n"),
         d + "i.fai: line 2: not a FASTA index line (a record name, a tab and its length in bp)"},
        {write("i2.fai", "r1\t-6\n"),
         d + "i2.fai: line 1: not a FASTA index line (a record name, a tab and its length in bp)"},
        {write("i3.fai", "r1\t0\n"), d + "i3.fai: line 1: record 'r1' has no sequence"},
        {write("i4.fai", "a\t1152921504606846976\nb\t1\n"),
         d + "i4.fai: line 2: the records add up to more than 1152921504606846976 bp"},
        {write("cut.fa.gz", gz.substr(0, gz.size() / 2)), "error reading " + d + "cut.fa.gz: unexpected end of file"},
        {write("junk.fa.gz", gz.substr(0, 20) + std::string(2000, '\x55')), "error reading " + d + "junk.fa.gz: "},
        {d + "missing.fa", "cannot open " + d + "missing.fa: No such file or directory"},
        {dir.string(), "cannot open " + dir.string() + ": Is a directory"},
    };
    for (const Case& c : cases) {
        const std::string got = read(c.path, GenomeNeeds::Lengths);
        // The 6 is the length of "prog: ". Only as much of the message as the row gives is
        // compared, so the junk.fa.gz row can stop before the decompressor's own wording.
        EXPECT_EQ(got.substr(0, 6 + c.err.size()), "prog: " + c.err) << c.path;
        EXPECT_EQ(got.back(), '\n') << c.path;
    }
}

TEST(GenomeText, SameRulesInMemory) {
    Genome g;
    GenomeProblem p;
    ASSERT_TRUE(readGenomeText("c0\t100\nc1\t50\n", "genome.fai", GenomeNeeds::Lengths, g, p));
    EXPECT_EQ(g.length, 150);
    EXPECT_EQ(g.format, GenomeFormat::Index);
    // Reuses the result filled by the call above, so the empty record list checked at the end
    // shows that a failed read leaves neither the earlier records nor the first "a" behind. The
    // line number and the text are separate fields; the text alone carries no file name.
    EXPECT_FALSE(readGenomeText(">a\nAC\n>a\nG\n", "x", GenomeNeeds::Lengths, g, p));
    EXPECT_EQ(p.line, 3u);
    EXPECT_EQ(p.what, "record name 'a' given twice (first at line 1)");
    EXPECT_TRUE(g.records.empty());
}

}  // namespace
