// Leaving out the rows that rest on repeat copies alone.
#include <algorithm>

#include "listingrow.hpp"
#include "orient.hpp"
#include "report.hpp"

namespace spine::orient {

// Both checks come before the first change to bb, so a refused table leaves it as it was.
bool leaveOutRepeatRows(Backbone& bb, std::span<const Record> records, const repeats::Table& table,
                        std::string_view tableName, Output& err) {
    std::vector<repeats::RecordInfo> genome2;
    genome2.reserve(records.size());
    for (const Record& r : records) genome2.push_back(repeats::RecordInfo{2, r.name, r.length});
    std::string problem = repeats::checkRecords(table, 2, genome2);
    if (problem.empty()) {
        // Genome 1 is not given: its records can only be checked against the
        // backbone's largest genome-1 position.
        std::int64_t reach = 0;
        // Reversed ends are negative, hence magnitudes; with no rows the reach stays 0.
        for (const Backbone::Item& it : bb.items)
            if (!it.header)
                reach = std::max({reach, static_cast<std::int64_t>(magnitude(it.row.l1)),
                                  static_cast<std::int64_t>(magnitude(it.row.r1))});
        problem = repeats::checkReach(table, 1, reach, "the backbone");
    }
    if (!problem.empty()) {
        reportFileProblem(err, kProgram, tableName, problem);
        return false;
    }
    std::vector<Row> rows;
    rows.reserve(bb.items.size());
    // Headers get a placeholder row so that marked[i] still speaks of bb.items[i].
    for (const Backbone::Item& it : bb.items) rows.push_back(it.header ? Row{} : it.row);
    const std::vector<char> marked =
        repeats::rowsOnRepeatsAlone(rows, repeats::Mask(table, 1), repeats::Mask(table, 2));
    std::size_t k = 0;
    // Compacts in place, keeping the order: k never passes i, so no unread item is overwritten.
    // Marks 0, 1, 0 move item 2 to slot 1 and leave two items. The dropped rows' text stays in
    // bb.text, which keeps the other offsets valid.
    for (std::size_t i = 0; i < bb.items.size(); ++i)
        if (!marked[i]) bb.items[k++] = bb.items[i];
    bb.items.resize(k);
    return true;
}

}  // namespace spine::orient
