// Interning of texts: each distinct text gets a dense id (0, 1, 2, ... in order of
// first appearance), so per-key data can live in plain arrays indexed by id.
// Open addressing with linear probing; the texts sit back to back in one arena.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "bigalloc.hpp"

namespace spine {

class TextInterner {
public:
    static constexpr std::uint32_t kNone = 0xffffffffu;

    // Optional hint: expected total text bytes and number of texts. Reserving
    // only takes address space; pages are used as they fill.
    void reserve(std::size_t textBytes, std::size_t texts);

    std::uint32_t intern(std::string_view s);
    std::uint32_t find(std::string_view s) const noexcept;
    std::string_view text(std::uint32_t id) const noexcept {
        return std::string_view(arena_.data() + offs_[id], offs_[id + 1] - offs_[id]);
    }
    std::uint32_t size() const noexcept { return static_cast<std::uint32_t>(offs_.size() - 1); }

    // Drops the lookup table; text() keeps working, intern() and find() must not
    // be called again.
    void dropIndex();

    static std::uint64_t hash(std::string_view s) noexcept;

private:
    void grow();

    BigArray<char> arena_;
    BigArray<std::uint64_t> offs_{0};
    // Each slot: 32 bits of the text's hash above, id + 1 below (0 = empty). The
    // stored hash rejects almost every wrong slot without touching the text, and
    // lets the table grow without hashing the texts again.
    BigArray<std::uint64_t> slots_;
    std::size_t mask_ = 0;
};

}  // namespace spine
