// spineExport: the rows of a backbone listing as genome-browser tracks.
//
// One genome's side of every row becomes a feature: BED6 (0-based, half-open;
// name = the row's label, strand from the row) or GFF3 (1-based, one
// syntenic_region per row carrying the label, the partner's coordinates and the
// circular numbers as attributes). A multi-record genome is given by its
// records (a FASTA index: name and length, in file order, as the aligner
// concatenated them), and genome 2 after spineOrient by its map, which takes the
// oriented coordinates back to the records as they are in the FASTA file. A row
// whose segment runs over the end of a record becomes one feature per record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lines.hpp"
#include "listingrow.hpp"
#include "output.hpp"

namespace spine::exporter {

inline constexpr std::string_view kProgram = "spineExport";

inline constexpr std::string_view kUsage =
    "usage: spineExport LISTING (--bed1 | --bed2 | --gff3-1 | --gff3-2) [--name1 NAME] [--name2 NAME]\n"
    "                   [--records1 GENOME1] [--records2 GENOME2 | --map MAP]\n"
    "Writes one genome's side of every listing row as BED6 or GFF3. --name1/--name2 name a genome of\n"
    "one record (default genome1, genome2); --records1/--records2 give the records of a genome of\n"
    "several (its FASTA, FASTQ or GenBank file, plain or gzip, or its index: names and lengths, in\n"
    "file order); --map is spineOrient's map of genome 2. -h, --help: this text; --version.\n";

// A genome's records along the coordinates of the listing.
struct Record {
    std::string name;
    std::int64_t start = 1;   // first position in the listing's coordinates
    std::int64_t length = 0;  // 0: unknown (a single sequence without records)
    bool turned = false;      // reverse-complemented by spineOrient
    std::size_t order = 0;    // place in the genome's file (set by concatenated() and placed())
};

// Where positions lo..hi (1-based, lo <= hi) of the listing's coordinates lie.
struct Piece {
    std::size_t record = 0;
    std::int64_t lo = 0, hi = 0;  // 1-based, in the record's own coordinates
    bool turned = false;
};

class Genome {
public:
    // One sequence of unknown length.
    explicit Genome(std::string name = "genome");
    // Records laid end to end from position 1, in the order given (a FASTA index).
    static Genome concatenated(std::vector<Record> records);
    // Records at the starts they give (spineOrient's map, whose reader checked
    // that they tile 1..total).
    static Genome placed(std::vector<Record> records);

    const std::vector<Record>& records() const noexcept { return records_; }
    // False for a single sequence of unknown length.
    bool lengthsKnown() const noexcept { return !(records_.size() == 1 && records_[0].length == 0); }
    // Splits lo..hi (1 <= lo <= hi) at record ends, in order along the
    // listing's coordinates. False when it reaches past the last record.
    bool locate(std::int64_t lo, std::int64_t hi, std::vector<Piece>& pieces) const;
    std::int64_t total() const noexcept;

private:
    std::vector<Record> records_;  // by start
};

enum class Format { Bed, Gff3 };

struct Options {
    std::string listing;
    Format format = Format::Bed;
    int genome = 0;  // 0 or 1: whose side is written
    bool haveTarget = false;
    std::string name[2] = {"genome1", "genome2"};
    std::string records[2];  // genome files (or their indexes)
    std::string map;         // spineOrient map path (genome 2)
};

// Reads the command line into opt. Returns the exit status when the run ends
// there (help, version: 0; a mistake, reported with the usage: 1).
std::optional<int> parseOptions(std::span<const char* const> args, Options& opt, Output& out, Output& err);

// The records of a genome file (common/genome: FASTA, FASTQ, GenBank or an
// index), laid end to end. False with the message on err.
bool loadRecords(const char* path, Genome& genome, Output& err);
// The records of genome 2 where spineOrient's map put them.
bool loadMap(const char* path, Genome& genome, Output& err);

// GFF3 escaping: a sequence name keeps [a-zA-Z0-9.:^*$@!+_?|-] and an
// attribute value everything but tab, line ends, ; = & , % and control bytes;
// the rest (and every byte from 0x80) becomes %XX.
void appendSeqid(std::string& s, std::string_view name);
void appendAttributeValue(std::string& s, std::string_view value);
// "%XX" for byte c.
void appendHex(std::string& s, unsigned char c);

// Writes the track of the listing read from in (named name in messages).
int writeTrack(LineReader& in, std::string_view name, const Options& opt, const Genome genomes[2], Output& out,
               Output& err);

int run(std::span<const char* const> args, Output& out, Output& err);

// The same on a listing already in memory, with the genomes already read.
int runOnBytes(std::string_view data, std::string_view name, const Options& opt, const Genome genomes[2],
               Output& out, Output& err);

}  // namespace spine::exporter
