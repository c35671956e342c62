// spineGenome: a genome as the workflow needs it before the aligner.
//
// Reads a genome file in any form the suite takes (FASTA, FASTQ or GenBank,
// plain or gzip; recognised by its content) through common/genome and writes
// the names and lengths of its records, one line each, in file order: the
// aligners concatenate the records in that order, and the tracks need the
// names. With --fasta it also writes the genome as plain FASTA, which
// progressiveMauve reads (it takes neither gzip nor GenBank nor FASTQ), and
// with --info a two-line table of the genome's format, record count and length.
// Every file it names is written whole or not at all.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "output.hpp"

namespace spine::prepare {

inline constexpr std::string_view kProgram = "spineGenome";

inline constexpr std::string_view kUsage =
    "usage: spineGenome [--fasta FASTA] [--info INFO [--name NAME]] GENOME > RECORDS_TSV\n"
    "Reads a genome (FASTA, FASTQ or GenBank, plain or gzip; or, without --fasta, a FASTA\n"
    "index) and writes one line per record, in file order: its name, a tab and its length\n"
    "in bp.\n"
    "  --fasta FASTA  also write the genome as plain FASTA, 80 bases a line, every record\n"
    "                 under its name (the first word of its header, or its LOCUS name)\n"
    "  --info INFO    also write a table: genome, format, records, length (a header line\n"
    "                 and one row)\n"
    "  --name NAME    the genome's name in that table (default: GENOME's file name without\n"
    "                 .gz and its extension)\n"
    "  -h, --help     this text; --version: the version\n";

// The bases a line of the FASTA file holds.
inline constexpr std::size_t kFastaLine = 80;

// A record of the FASTA file: ">NAME", then its bases in lines of kFastaLine.
void writeFastaRecord(Output& out, std::string_view name, std::string_view bases);

// The default name of a genome: its file name without ".gz" and without the
// extension before it ("dir/E_coli.fna.gz" -> "E_coli").
std::string genomeName(std::string_view path);

int run(std::span<const char* const> args, Output& out, Output& err);

}  // namespace spine::prepare
