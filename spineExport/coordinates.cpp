// Where a stretch of the listing's coordinates lies on a genome's records.
#include <algorithm>

#include "export.hpp"

namespace spine::exporter {

Genome::Genome(std::string name) { records_.push_back(Record{std::move(name), 1, 0, false}); }

Genome Genome::concatenated(std::vector<Record> records) {
    Genome g;
    std::int64_t at = 1;
    std::size_t order = 0;
    for (Record& r : records) {
        r.start = at;
        r.order = order++;
        at += r.length;
    }
    g.records_ = std::move(records);
    return g;
}

Genome Genome::placed(std::vector<Record> records) {
    for (std::size_t i = 0; i < records.size(); ++i) records[i].order = i;
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.start < b.start; });
    Genome g;
    g.records_ = std::move(records);
    return g;
}

std::int64_t Genome::total() const noexcept {
    return records_.empty() ? 0 : records_.back().start + records_.back().length - 1;
}

bool Genome::locate(std::int64_t lo, std::int64_t hi, std::vector<Piece>& pieces) const {
    pieces.clear();
    if (!lengthsKnown()) {
        pieces.push_back(Piece{0, lo, hi, false});
        return true;
    }
    // The first record that starts after lo, less one, holds lo.
    auto it = std::upper_bound(records_.begin(), records_.end(), lo,
                               [](std::int64_t p, const Record& r) { return p < r.start; });
    if (it == records_.begin()) return false;
    for (std::size_t i = static_cast<std::size_t>(it - records_.begin()) - 1; lo <= hi; ++i) {
        if (i >= records_.size()) return false;
        const Record& r = records_[i];
        const std::int64_t end = r.start + r.length - 1;
        if (lo > end) continue;  // an empty record
        const std::int64_t top = std::min(hi, end);
        Piece p{i, lo - r.start + 1, top - r.start + 1, r.turned};
        if (r.turned) {  // position p of a turned record of length U was U - p + 1 in the file
            p.lo = r.length - (top - r.start);
            p.hi = r.length - (lo - r.start);
        }
        pieces.push_back(p);
        lo = top + 1;
    }
    return true;
}

}  // namespace spine::exporter
