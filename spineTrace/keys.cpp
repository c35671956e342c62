/*
 * Gives each distinct string a dense id, numbered by first appearance, and can check an id against
 * a string. Canonical decimals that arrive in increasing order are kept as plain numbers; other
 * strings go to a separate table.
 */
#include "keys.hpp"

#include <algorithm>
#include <stdexcept>

#include "decimal.hpp"

namespace spine::trace {

void KeyTable::reserve(std::size_t keys) {
    ascVal_.reserve(keys);
    ascId_.reserve(keys);
    where_.reserve(keys);
}

std::uint32_t KeyTable::intern(std::string_view s) {
    std::int64_t v;
    const bool canonical = readCanonicalDecimal(s, v);
    if (canonical) {
        // ascVal_ stays strictly increasing, which the bisection needs. After 5 and 9, a first 7
        // goes to other_, and a later 7 fails the search here and is found there.
        if (!ascVal_.empty() && v <= ascVal_.back()) {
            if (v == ascVal_.back()) return ascId_.back();
            auto it = std::lower_bound(ascVal_.begin(), ascVal_.end(), v);
            if (*it == v) return ascId_[static_cast<std::size_t>(it - ascVal_.begin())];
            // out of order and not seen in order: an ordinary key
        } else {
            if (size() >= kOther) throw std::length_error("too many distinct keys");
            ascVal_.push_back(v);
            ascId_.push_back(size());
            where_.push_back(static_cast<std::uint32_t>(ascVal_.size() - 1));
            return size() - 1;
        }
    }
    const std::uint32_t before = other_.size();
    const std::uint32_t o = other_.intern(s);
    // An index below the old size means the string was already known.
    if (o < before) return otherId_[o];
    if (size() >= kOther) throw std::length_error("too many distinct keys");
    otherId_.push_back(size());
    // The kOther bit marks an index into other_; matches() tests and strips it.
    where_.push_back(kOther | o);
    return size() - 1;
}

bool KeyTable::matches(std::uint32_t id, std::string_view s) const {
    const std::uint32_t w = where_[id];
    if (w & kOther) return other_.text(w & ~kOther) == s;
    std::int64_t v;
    return readCanonicalDecimal(s, v) && v == ascVal_[w];
}

// intern() needs what is released here, so no key can be added afterwards; matches() uses neither
// id list.
void KeyTable::dropIndex() {
    ascId_.release();
    std::vector<std::uint32_t>().swap(otherId_);
    other_.dropIndex();
}

}  // namespace spine::trace
