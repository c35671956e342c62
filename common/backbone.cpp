/*
 * Turns the fault that parseRow recorded into one line on the error output, quoting the count,
 * field number or row ends that belong to that fault.
 */
#include "backbone.hpp"

#include <string>

#include "report.hpp"

namespace spine::backbone {

void reportBadRow(Output& err, std::string_view prog, std::string_view path, std::uint64_t line, const RowCheck& check,
                  const Row& row) {
    putLinePrefix(err, prog, path, line);
    switch (check.fault) {
    case RowCheck::Fault::None: break;
    case RowCheck::Fault::FieldCount:
        err.put("expected 4 tab-separated fields (two genome-1 ends, two genome-2 ends), found ");
        err.putInt(static_cast<std::int64_t>(check.fields));
        break;
    case RowCheck::Fault::NotANumber:
        err.put("field ");
        err.putInt(static_cast<std::int64_t>(check.badField));
        err.put(", ");
        err.put(fieldRole(check.badField));
        err.put(", is not a whole number");
        break;
    // parseRow fills row only once all four fields are numbers, so its ends are read in these two
    // cases alone. Genome 1 is tested first: for 5, -9, 0, 7 neither genome has a segment, yet
    // only the genome-1 ends 5 and -9 are named.
    case RowCheck::Fault::Genome1NotSegment:
    case RowCheck::Fault::Genome2NotSegment: {
        const bool one = check.fault == RowCheck::Fault::Genome1NotSegment;
        err.put(one ? "genome-1 ends " : "genome-2 ends ");
        err.putInt(one ? row.l1 : row.l2);
        err.put(" and ");
        err.putInt(one ? row.r1 : row.r2);
        err.put(" are not a segment (two non-zero ends of one sign, or 0 and 0)");
        break;
    }
    }
    err.put('\n');
    err.flush();
}

}  // namespace spine::backbone
