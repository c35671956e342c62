// Genome 2's records: names and lengths, in file order.
//
// The aligner numbers a multi-record genome along its records concatenated in
// file order, so a record's original start is 1 + the lengths of all records
// before it. Only names and lengths matter here; the sequence is read once, as a
// stream, and dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output.hpp"

namespace spine::orient {

struct Record {
    std::string name;
    std::int64_t length = 0;
};

// The concatenation of all records may not exceed this (no genome comes near;
// it keeps every position sum far from the int64 bounds).
inline constexpr std::int64_t kMaxGenomeLength = std::int64_t{1} << 60;

// Reads the records of a FASTA file (plain or gzip) or, when path ends in
// ".fai", of a FASTA index (name and length in its first two columns). On any
// fault writes one message naming the file to err and returns false.
bool readGenome(const char* path, std::vector<Record>& records, Output& err);

// "spineOrient: cannot open PATH: REASON" from errno after a failed openInput;
// returns false.
bool reportOpenFailure(Output& err, std::string_view path);

// The same on an index already in memory (tests and fuzzing); name is used in
// messages.
bool readIndexBytes(std::string_view data, std::string_view name, std::vector<Record>& records, Output& err);

}  // namespace spine::orient
