// A genome as the aligners see it: its records (chromosomes, plasmids,
// contigs), in file order, concatenated, position 1 being the first base of the
// first record.
//
// One reader for every program that reads genomes. It takes FASTA, FASTQ (for
// its sequences; the qualities are skipped), GenBank (the sequence after
// ORIGIN, the record named after its LOCUS line) and a FASTA index (.fai: the
// name and length of every record in its first two tab-separated fields, the
// other fields not needed), plain or gzip-compressed, and tells them apart by
// their first line, never by the file's name. It streams: the file is read
// once, in large blocks, and a sequence is kept only when the caller wants it.
//
// What it refuses, it refuses for every program alike, with the file and line:
// a file with no record, a record without bases, a name given twice, a byte in
// a sequence that is not a nucleotide letter (a protein file, an alignment
// with gaps), a record cut short, a broken gzip stream. Lives in the library
// spine_genome (zlib); the four core programs do not link it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "output.hpp"

namespace spine {

enum class GenomeFormat { Fasta, Fastq, GenBank, Index };

// "FASTA", "FASTQ", "GenBank", "FASTA index".
std::string_view genomeFormatName(GenomeFormat f) noexcept;

struct GenomeRecord {
    std::string name;
    std::int64_t length = 0;  // bases
    std::int64_t offset = 0;  // bases of the records before it
    std::uint64_t line = 0;   // line of its header ('>', '@', LOCUS) or index line
};

// Why a genome was refused. kind tells which message reportGenomeProblem writes.
struct GenomeProblem {
    enum class Kind { None, Open, Read, File, Line };
    Kind kind = Kind::None;
    int openErrno = 0;    // Open
    std::string what;     // Read: the reason; File, Line: the fault
    std::uint64_t line = 0;
};

// "PROG: cannot open PATH: REASON", "PROG: error reading PATH: REASON",
// "PROG: PATH: WHAT" or "PROG: PATH: line N: WHAT" on err.
void reportGenomeProblem(Output& err, std::string_view prog, std::string_view path, const GenomeProblem& p);

// What the caller needs: names and lengths (any of the four formats), or the
// sequences as well (an index holds none).
enum class GenomeNeeds { Lengths, Sequences };

// The concatenation of all records may not exceed this (no genome comes near;
// it keeps every sum of positions far from the int64 bounds).
inline constexpr std::int64_t kMaxGenomeLength = std::int64_t{1} << 60;

// Called once per record, in file order, after the record has been checked;
// sequence holds its bases (blanks removed, letters as written) when the
// sequences are needed, else it is empty. Returning false stops the reading
// (readGenome then returns false with problem.kind None).
using GenomeRecordSink = std::function<bool(const GenomeRecord& record, std::string_view sequence)>;

// Reads path record by record into sink. On a fault returns false with the
// problem; records already passed to sink stay passed (callers that write them
// out write to a file that is kept only on success). format, when not null,
// receives the format found.
bool streamGenome(const char* path, GenomeNeeds needs, const GenomeRecordSink& sink, GenomeProblem& problem,
                  GenomeFormat* format = nullptr);

struct Genome {
    std::string path;  // the file it was read from, for messages
    GenomeFormat format = GenomeFormat::Fasta;
    std::vector<GenomeRecord> records;
    std::vector<std::string> sequences;  // one per record when the sequences were needed
    std::int64_t length = 0;             // all records together
};

// A genome's name from its file's: the file name without its folder, ".gz" and
// the extension before it ("dir/E_coli.fna.gz" -> "E_coli").
std::string genomeFileName(std::string_view path);

// The whole genome at once. On failure g holds no record.
bool readGenome(const char* path, GenomeNeeds needs, Genome& g, GenomeProblem& problem);

// The same on text already in memory (plain, not gzip; for tests and fuzzing);
// name stands for the file in messages.
bool readGenomeText(std::string_view text, std::string_view name, GenomeNeeds needs, Genome& g,
                    GenomeProblem& problem);

}  // namespace spine
