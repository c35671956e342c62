// The two-genome backbone file, as progressiveMauve writes it with
// --backbone-output and spineAlign writes it: a header line of column titles,
//
//   seq0_leftend  seq0_rightend  seq1_leftend  seq1_rightend
//
// then one row per aligned segment, its left and right end in genome 1, then
// in genome 2, tab-separated. Ends of 0 and 0 mean the segment is missing from
// that genome; negative ends mean it lies reversed there (both ends carry the
// sign).
//
// This file owns the format: its header, the rows as the readers check them,
// and the writer. Standard library only (the core programs use it).
#pragma once

#include <cstdint>
#include <string_view>

#include "decimal.hpp"
#include "output.hpp"
#include "text.hpp"

namespace spine::backbone {

// The titles of genome 1's two columns; a line holding them, tab-separated, is
// the header wherever it stands.
inline constexpr std::string_view kLeftTitle = "seq0_leftend", kRightTitle = "seq0_rightend";
inline constexpr std::string_view kHeaderMark = "seq0_leftend\tseq0_rightend";
inline constexpr std::string_view kHeader = "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend";

inline bool isHeader(std::string_view line) noexcept { return containsText(line, kHeaderMark); }

struct Row {
    std::int64_t l1 = 0, r1 = 0, l2 = 0, r2 = 0;
};

inline bool hasGenome1(const Row& r) noexcept { return r.l1 != 0 || r.r1 != 0; }
inline bool hasGenome2(const Row& r) noexcept { return r.l2 != 0 || r.r2 != 0; }

// Whether a genome's two ends form a segment: two non-zero ends of one sign,
// or 0 and 0 (missing).
inline bool isSegment(std::int64_t l, std::int64_t r) noexcept {
    return (l == 0 && r == 0) || (l != 0 && r != 0 && (l < 0) == (r < 0));
}

// What a row reader found wrong with a line.
struct RowCheck {
    enum class Fault { None, FieldCount, NotANumber, Genome1NotSegment, Genome2NotSegment };
    Fault fault = Fault::None;
    std::size_t fields = 0;    // FieldCount: how many the line has
    std::size_t badField = 0;  // NotANumber: 1-based
};

// The role of field 1..4, for messages ("the genome-1 left end").
inline std::string_view fieldRole(std::size_t field) noexcept {
    constexpr std::string_view kRole[4] = {"the genome-1 left end", "the genome-1 right end",
                                           "the genome-2 left end", "the genome-2 right end"};
    return field >= 1 && field <= 4 ? kRole[field - 1] : std::string_view("a field");
}

// A row as the strict readers take it: exactly four whole numbers (readDecimal),
// each genome's ends a segment. fields receives the four fields.
inline RowCheck parseRow(std::string_view line, Row& row, std::string_view (&fields)[4]) noexcept {
    RowCheck c;
    std::string_view f[5];
    const std::size_t n = splitTabs(line, f, 5);
    if (n != 4) {
        c.fault = RowCheck::Fault::FieldCount;
        c.fields = n < 5 ? n : countFields(line);
        return c;
    }
    std::int64_t v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        fields[i] = f[i];
        if (!readDecimal(f[i], v[i])) {
            c.fault = RowCheck::Fault::NotANumber;
            c.badField = i + 1;
            return c;
        }
    }
    row = Row{v[0], v[1], v[2], v[3]};
    if (!isSegment(row.l1, row.r1)) c.fault = RowCheck::Fault::Genome1NotSegment;
    else if (!isSegment(row.l2, row.r2)) c.fault = RowCheck::Fault::Genome2NotSegment;
    return c;
}

// "PROG: PATH: line N: WHAT" for a row that parseRow refused.
void reportBadRow(Output& err, std::string_view prog, std::string_view path, std::uint64_t line, const RowCheck& check,
                  const Row& row);

// The header line.
inline void writeHeader(Output& out) {
    out.put(kHeader);
    out.put('\n');
}

// A row: the four ends, tab-separated, and the line end.
inline void writeRow(Output& out, std::int64_t l1, std::int64_t r1, std::int64_t l2, std::int64_t r2) {
    out.putInt(l1);
    out.put('\t');
    out.putInt(r1);
    out.put('\t');
    out.putInt(l2);
    out.put('\t');
    out.putInt(r2);
    out.put('\n');
}

}  // namespace spine::backbone
