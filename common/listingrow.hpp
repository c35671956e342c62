// One row of the backbone listing that spineTrace writes, as the programs that
// read listings (spineStats, spineExport) see it.
//
// A listing row is a HomBlk row (genome-1 start, end, "1_HomBlock_" + ordinal,
// genome-2 start, end, "2_HomBlock_" + ordinal; both genome-2 ends carry a "-"
// for a block reverse-complemented in genome 2) followed by the circular
// genome-1 number, the circular genome-2 number and the label. spineTrace keeps
// every field of the HomBlk line, so a row may have more than six leading
// fields: the circular numbers and the label are always the last three.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "decimal.hpp"
#include "lines.hpp"
#include "output.hpp"
#include "report.hpp"

namespace spine {

inline constexpr std::size_t kListingFields = 9;

struct ListingRow {
    std::int64_t start1 = 0, end1 = 0;  // genome-1 ends as written
    std::int64_t start2 = 0, end2 = 0;  // genome-2 ends as written (negative on a reverse row)
    std::int64_t circ1 = 0, circ2 = 0;  // circular numbers
    std::int64_t ordinal = 0;           // genome-2 ordinal of the sixth field (genome2Ordinal); 0 on a reverse row
    bool reverse = false;               // the genome-2 start carries a "-"
    std::string_view label;             // points into the line
};

struct ListingCheck {
    enum class Fault { None, TooFewFields, NotANumber };
    Fault fault = Fault::None;
    std::size_t fields = 0;    // TooFewFields: how many the line has
    std::size_t badField = 0;  // NotANumber: 1-based field number
};

// Splits and checks one line (already without its line end); fills row when it
// is a listing line. Numbers are whole numbers (parseWholeNumber). scratch is
// working space for odd block names.
ListingCheck parseListingRow(std::string_view line, ListingRow& row, std::string& scratch);

// What a numbered field holds, for messages ("the genome-1 start").
std::string_view listingFieldRole(std::size_t field, std::size_t fieldCount) noexcept;

// "PROG: PATH: line N: not a listing line (REASON)" on err.
void reportBadListingLine(Output& err, std::string_view prog, std::string_view path, std::uint64_t line,
                          const ListingCheck& check);

// Reads every line of a listing from in, checks it with parseListingRow and
// hands the row to add(const ListingRow&), which returns false when the
// listing has more rows than the reader can number (more than 4294967294).
// The first line that is not a listing line, a row beyond that limit or a read
// error is reported on err, naming name and the line, and ends the reading:
// returns false. The row's texts point into the line: add must copy what it
// keeps.
template <class Add>
bool readListing(LineReader& in, std::string_view prog, std::string_view name, Output& err, Add&& add) {
    ListingRow row;
    std::string scratch;
    std::string_view line;
    LineReader::Status st;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        const ListingCheck c = parseListingRow(line, row, scratch);
        if (c.fault != ListingCheck::Fault::None) {
            reportBadListingLine(err, prog, name, in.lineNumber(), c);
            return false;
        }
        if (!add(static_cast<const ListingRow&>(row))) {
            reportLineProblem(err, prog, name, in.lineNumber(), "more than 4294967294 rows");
            return false;
        }
    }
    if (st == LineReader::Status::Error) {
        reportReadError(err, prog, name, in.error());
        return false;
    }
    return true;
}

// Length in bp of a segment: both ends count, |end - start| + 1.
constexpr std::uint64_t segmentLength(std::int64_t start, std::int64_t end) noexcept {
    return saturatingAdd(distance(start, end), 1);
}

}  // namespace spine
