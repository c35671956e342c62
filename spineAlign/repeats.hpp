// The repeat copies of two genomes, found by mapping each genome against
// itself with minimap2's library (see repeattable.hpp for what they are for).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "records.hpp"
#include "repeattable.hpp"

namespace spine::align {

class Mapper;

// A genome cut into pieces of at most kSelfPiece bases that lie end to end
// (no overlap), each a record named by its number that keeps its place in the
// genome (offset): mapped against itself piece by piece on every thread.
inline constexpr std::int64_t kSelfPiece = 1000000;

// One genome's copies before the families of the two genomes are matched:
// positions 0-based, half-open, along the records laid end to end.
struct GenomeCopies {
    struct Copy {
        std::int64_t from = 0, to = 0;
        std::uint32_t family = 0;  // this genome's own numbering from 0
        bool reverse = false;      // against the family's first copy
        int identity = 0;          // thousandths
    };
    std::vector<Copy> copies;  // by position
    std::uint32_t families = 0;
};

// A genome ready to be searched for copies: its pieces, indexed.
class SelfIndex {
public:
    // False with a message in *error when minimap2 cannot index the genome.
    bool init(const Genome& g, int threads, std::string* error);
    ~SelfIndex();
    SelfIndex();
    SelfIndex(const SelfIndex&) = delete;
    SelfIndex& operator=(const SelfIndex&) = delete;

    // The copies: stretches of at least kMinCopy bases that another stretch
    // of the genome matches at kMinIdentity or more, merged where they
    // overlap, in families of the copies that match one another.
    GenomeCopies copies() const;

    // The families of this genome that each of other's families matches (its
    // longest copy mapped here): for every family of other, this genome's
    // family or -1.
    std::vector<std::int64_t> matchFamilies(const Genome& otherGenome, const GenomeCopies& other,
                                            const GenomeCopies& mine) const;

private:
    Genome pieces_;
    const Genome* genome_ = nullptr;
    std::unique_ptr<Mapper> mapper_;
};

// The table of both genomes: their records, and their copies with one family
// number for copies of one family in either genome (genome 1's families first,
// in the order of their first copy; then genome 2's own).
repeats::Table repeatTable(const Genome& g1, const GenomeCopies& c1, const Genome& g2, const GenomeCopies& c2,
                           const std::vector<std::int64_t>& familyOf2In1);

}  // namespace spine::align
