/*
 * Finds a record's position by name through a hash map; until the map is built, every lookup gives
 * -1.
 */
#include "records.hpp"

namespace spine::align {

std::int64_t Genome::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? -1 : it->second;
}

bool Genome::indexNames(std::string* repeated) {
    byName_.clear();
    byName_.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The keys are views of the names held in records, so index again after records change.
        if (!byName_.emplace(records[i].name, static_cast<std::int64_t>(i)).second) {
            if (repeated) *repeated = records[i].name;
            return false;
        }
    }
    return true;
}

}  // namespace spine::align
