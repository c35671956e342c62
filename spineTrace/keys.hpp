// Column-0 keys of a HomBlk file (the rows' genome-1 starts), each distinct text
// with a dense id.
//
// pairCoords writes genome-1 starts as plain decimals in ascending order, so in
// practice every key is a canonical decimal larger than all before it, or equal
// to the one just before (a repeated start). Such keys are appended to a sorted
// array and never touch a hash table: the first pass then streams through memory
// instead of missing the cache once per row. Any other key (leading zeros, a
// plus sign, text, a value out of order) goes through an ordinary interner. A
// canonical decimal text and its value determine each other, so the two kinds
// never hold the same text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "bigalloc.hpp"
#include "intern.hpp"

namespace spine::trace {

class KeyTable {
public:
    static constexpr std::uint32_t kNone = TextInterner::kNone;

    void reserve(std::size_t keys);
    std::uint32_t intern(std::string_view s);
    // Whether key id is exactly the text s.
    bool matches(std::uint32_t id, std::string_view s) const;
    std::uint32_t size() const noexcept { return static_cast<std::uint32_t>(where_.size()); }
    // Frees what only lookups need; matches() keeps working.
    void dropIndex();

private:
    static constexpr std::uint32_t kOther = 0x80000000u;

    BigArray<std::int64_t> ascVal_;  // ascending canonical decimal keys
    BigArray<std::uint32_t> ascId_;  // their ids (lookups only)
    TextInterner other_;
    std::vector<std::uint32_t> otherId_;  // interner id -> key id (lookups only)
    BigArray<std::uint32_t> where_;      // key id -> index in ascVal_, or kOther | interner id
};

}  // namespace spine::trace
