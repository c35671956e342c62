// A genome as the aligners number it: its records (chromosomes, plasmids,
// contigs) concatenated in file order, position 1 being the first base of the
// first record. Read from FASTA, plain or gzip-compressed, or, where only names
// and lengths are needed, from a FASTA index (.fai).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace spine::align {

struct Record {
    std::string name;
    std::int64_t length = 0;
    std::int64_t offset = 0;  // bases of the records before it
};

struct Genome {
    std::string path;  // the file it was read from, for messages
    std::vector<Record> records;
    std::vector<std::string> sequences;  // one per record; empty when read from an index
    std::int64_t length = 0;             // all records together

    // Index of the record with this name, or -1. Built by indexNames().
    std::int64_t find(std::string_view name) const;
    // Fails (returns the first name given twice) when names repeat.
    bool indexNames(std::string* repeated);

private:
    std::unordered_map<std::string_view, std::int64_t> byName_;
};

enum class GenomeSource { FastaOnly, FastaOrIndex };

// Reads path into g. On failure returns false with a message (without the
// program name) in *error, naming the file and, for an index, the line.
bool readGenome(const char* path, GenomeSource allowed, Genome& g, std::string* error);

}  // namespace spine::align
