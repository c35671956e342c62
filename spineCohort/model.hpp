// What spineCohort works out, shared by its steps (analyse.cpp finds it,
// tables.cpp and picture.cpp write it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cohort.hpp"
#include "orientmap.hpp"

namespace spine::cohort {

// A synteny unit: reference positions start..end, end possibly beyond the
// reference's length L (the unit then runs over the end of the circle to
// end - L).
struct Unit {
    std::int64_t start = 0, end = 0;
    std::int64_t length() const { return end - start + 1; }
    std::string id;
    std::uint32_t present = 0;  // genomes that hold it
    bool core = false;
    bool repeat = false;  // mostly the reference's repeat copies: never core
};

// Where a unit lies in one genome, in the genome's oriented coordinates
// (spineOrient's order of its records). On a complete genome a unit may run
// over the end of the numbering: high is then beyond the genome's length.
struct Place {
    bool present = false, reverse = false;
    std::uint32_t record = 0;  // index into GenomeView::records
    std::int64_t low = 0, high = 0;
    std::int64_t alignedBp = 0;
};

// One genome as the outputs need it.
struct GenomeView {
    std::string name;
    std::int64_t length = 0;
    std::vector<orientmap::Entry> records;  // in oriented order (by newStart)
    bool draft = false;                      // more than one record
    std::vector<Place> places;               // one per unit
    // Its units in its own order, read so that its core units lie mostly
    // forward: unit + 1, negative when reversed; the record of each.
    std::vector<std::int32_t> order;
    std::vector<std::uint32_t> orderRecords;
    bool flipped = false;  // read against its oriented strand
    std::size_t type = 0;
};

struct Inversion {
    std::size_t first = 0, last = 0;  // units (last < first: over the end of the reference)
    std::vector<std::size_t> carriers;
};

// A repeat copy at a site in some genomes and not others. A copy the
// reference holds lies at ref start..end; one it lacks lies between ref
// positions start and end (end = start + 1, or 1 at the end of a circle).
struct Insertion {
    std::int64_t start = 0, end = 0;
    bool inReference = false;
    std::string family;         // the reference's family number, or GENOME:N
    std::int64_t length = 0;    // the copy's bp (the first carrier's)
    std::vector<std::size_t> carriers;  // genome indexes, the reference 0
    std::size_t unit = SIZE_MAX;        // the unit it lies in (SIZE_MAX: none)
};

struct TypeInfo {
    std::vector<std::int32_t> order;  // core units, signed, from the origin
    std::vector<std::size_t> genomes;
};

struct Model {
    std::string referenceName;
    std::vector<RefRecord> records;
    std::int64_t length = 0;
    std::vector<Unit> units;           // by start
    std::vector<GenomeView> genomes;   // the reference first, then by name
    std::vector<TypeInfo> types;       // T1, T2, ...
    std::vector<Inversion> inversions; // by reference start
    bool repeats = false;              // repeat tables read: insertions found
    std::vector<Insertion> insertions; // by reference position
    std::vector<std::uint64_t> breakpoints, dcj;  // genomes x genomes
    std::string newick;
    std::vector<std::size_t> treeOrder;
};

// The tables and the picture.
void writeTables(const Model& m, const Options& opt, Outputs& result);
std::string drawPicture(const Model& m);

}  // namespace spine::cohort
