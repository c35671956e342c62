/*
 * Parses one tab-separated listing line into a ListingRow and words the message for a line that
 * does not fit. parseListingRow() stops at the first fault and leaves in a ListingCheck what
 * reportBadListingLine() prints, with listingFieldRole() turning the field number into a phrase.
 * The circular numbers and the label are counted from the end of the line, so naming them takes
 * the field count as well.
 */
#include "listingrow.hpp"

#include "decimal.hpp"
#include "homblock.hpp"
#include "text.hpp"

namespace spine {

ListingCheck parseListingRow(std::string_view line, ListingRow& row, std::string& scratch) {
    ListingCheck check;
    // The one slot beyond the required fields lets a longer line be told from one of exactly nine.
    std::string_view f[kListingFields + 1];
    const std::size_t n = splitTabs(line, f, kListingFields + 1);
    if (n < kListingFields) {
        check.fault = ListingCheck::Fault::TooFewFields;
        check.fields = n;
        return check;
    }
    std::string_view circ1 = f[6], circ2 = f[7];
    row.label = f[8];
    if (n > kListingFields) {
        // More than nine fields: the last three, found from the end, lie after
        // the sixth field (at least nine tabs).
        const std::size_t t3 = line.rfind('\t');
        const std::size_t t2 = line.rfind('\t', t3 - 1);
        const std::size_t t1 = line.rfind('\t', t2 - 1);
        // With ten fields, circ1 is field 8, circ2 field 9 and the label field 10; field 7 is not
        // used.
        circ1 = line.substr(t1 + 1, t2 - t1 - 1);
        circ2 = line.substr(t2 + 1, t3 - t2 - 1);
        row.label = line.substr(t3 + 1);
    }
    const std::string_view numbers[6] = {f[0], f[1], f[3], f[4], circ1, circ2};
    // Same order as numbers: the first four have fixed field numbers, listed in fieldNo, the last
    // two depend on the length of the line.
    std::int64_t* const into[6] = {&row.start1, &row.end1, &row.start2, &row.end2, &row.circ1, &row.circ2};
    constexpr std::size_t fieldNo[4] = {1, 2, 4, 5};
    for (std::size_t i = 0; i < 6; ++i) {
        if (parseWholeNumber(numbers[i], *into[i])) continue;
        // The row is partly filled by now, with the label and the numbers before the bad one, so
        // it is usable only when no fault is set.
        check.fault = ListingCheck::Fault::NotANumber;
        if (i < 4) {
            check.badField = fieldNo[i];
        } else {
            check.fields = countFields(line);
            // In a line of ten fields a bad circ1 is reported as field 8 (10 - 2) and a bad circ2
            // as field 9 (10 - 1).
            check.badField = check.fields - (i == 4 ? 2 : 1);
        }
        return check;
    }
    // The orientation is the sign of the genome-2 start as written, so -1500 marks a reverse row.
    // The first character is read only after the loop has accepted the field as a number.
    row.reverse = f[3][0] == '-';
    // Only forward rows form collinear blocks: a reverse row's ordinal is not read.
    row.ordinal = row.reverse ? 0 : genome2Ordinal(f[5], scratch);
    return check;
}

// For nine fields the last three are 7, 8 and 9, for twelve they are 10, 11 and 12. The guard also
// keeps the unsigned fieldCount - 2 from wrapping on small counts.
std::string_view listingFieldRole(std::size_t field, std::size_t fieldCount) noexcept {
    if (fieldCount >= kListingFields) {
        if (field == fieldCount - 2) return "the circular genome-1 number";
        if (field == fieldCount - 1) return "the circular genome-2 number";
        if (field == fieldCount) return "the label";
    }
    switch (field) {
        case 1: return "the genome-1 start";
        case 2: return "the genome-1 end";
        case 4: return "the genome-2 start";
        case 5: return "the genome-2 end";
        default: return "a field";
    }
}

void reportBadListingLine(Output& err, std::string_view prog, std::string_view path, std::uint64_t line,
                          const ListingCheck& check) {
    err.put(prog);
    err.put(": ");
    err.put(path);
    err.put(": line ");
    err.putInt(static_cast<std::int64_t>(line));
    err.put(": not a listing line (");
    if (check.fault == ListingCheck::Fault::TooFewFields) {
        err.put("expected at least ");
        err.putInt(static_cast<std::int64_t>(kListingFields));
        err.put(" tab-separated fields, found ");
        err.putInt(static_cast<std::int64_t>(check.fields));
    } else {
        err.put("field ");
        err.putInt(static_cast<std::int64_t>(check.badField));
        err.put(", ");
        err.put(listingFieldRole(check.badField, check.fields));
        err.put(", is not a whole number");
    }
    err.put(")\n");
    err.flush();
}

}  // namespace spine
