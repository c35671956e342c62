// A genome as spineAlign uses it: common/genome's records (concatenated in
// file order, each with its offset) and sequences, and the records by name,
// for alignments (PAF) that name them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "genome.hpp"

namespace spine::align {

using Record = GenomeRecord;

struct Genome : spine::Genome {
    // Index of the record with this name, or -1. Built by indexNames().
    std::int64_t find(std::string_view name) const;
    // Fails (returns the first name given twice) when names repeat; the genome
    // reader refuses such files, so only genomes built by hand can.
    bool indexNames(std::string* repeated);

private:
    std::unordered_map<std::string_view, std::int64_t> byName_;
};

}  // namespace spine::align
