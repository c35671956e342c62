/*
 * Maps texts to dense ids through a hash table whose slots refer to texts in an append-only arena.
 * A lookup starts at the slot given by the upper half of the hash, walks forward to the first
 * empty slot and compares texts only where the stored tags agree. An insertion adds the text, its
 * end offset and its slot in one call, and the id is the count of texts before it.
 */
#include "intern.hpp"

#include <cstring>
#include <stdexcept>

namespace spine {

std::uint64_t TextInterner::hash(std::string_view s) noexcept {
    // 8 bytes at a time, multiply-xorshift mixing: keys are short numbers and
    // block names, so speed matters more than strength.
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ (s.size() * 0xff51afd7ed558ccdull);
    const char* p = s.data();
    std::size_t n = s.size();
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    if (n) {
        // The tail is padded with zeros; the length mixed into the seed keeps "a" and "a" plus a
        // NUL from hashing from the same state.
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
    }
    h ^= h >> 32;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 29;
    return h;
}

void TextInterner::reserve(std::size_t textBytes, std::size_t texts) {
    arena_.reserve(textBytes);
    offs_.reserve(texts + 1);
}

void TextInterner::grow() {
    std::size_t cap = slots_.empty() ? 1024 : slots_.size() * 2;
    BigArray<std::uint64_t> old(cap, 0);
    old.swap(slots_);
    mask_ = cap - 1;
    for (std::uint64_t v : old) {
        if (!v) continue;
        // The start position comes from the stored tag, as in find() and intern(), so later probes
        // follow the same path. The old slots hold distinct texts, so any free slot will do
        // without a comparison.
        std::size_t i = (v >> 32) & mask_;
        while (slots_[i]) i = (i + 1) & mask_;
        slots_[i] = v;
    }
}

std::uint32_t TextInterner::find(std::string_view s) const noexcept {
    if (slots_.empty()) return kNone;
    const std::uint64_t tag = hash(s) >> 32;
    std::size_t i = tag & mask_;
    while (std::uint64_t v = slots_[i]) {
        if ((v >> 32) == tag && text(static_cast<std::uint32_t>(v) - 1) == s) return static_cast<std::uint32_t>(v) - 1;
        i = (i + 1) & mask_;
    }
    return kNone;
}

std::uint32_t TextInterner::intern(std::string_view s) {
    // Growing comes before the probe because it moves every slot and would make i stale. It also
    // leaves an empty slot to end the loop: with 768 texts in 1024 slots, 769 * 4 = 3076 exceeds
    // 3072 and the table doubles.
    if ((std::size_t{size()} + 1) * 4 > slots_.size() * 3) grow();  // load at most 3/4
    const std::uint64_t tag = hash(s) >> 32;
    std::size_t i = tag & mask_;
    while (std::uint64_t v = slots_[i]) {
        if ((v >> 32) == tag && text(static_cast<std::uint32_t>(v) - 1) == s) return static_cast<std::uint32_t>(v) - 1;
        i = (i + 1) & mask_;
    }
    // The highest id is kNone - 2, so id + 1 fits the lower 32 bits and no id equals kNone.
    if (size() >= kNone - 1) throw std::length_error("too many distinct texts");
    std::uint32_t id = size();
    arena_.append(s.data(), s.size());
    offs_.push_back(arena_.size());
    slots_[i] = (tag << 32) | (std::uint64_t{id} + 1);
    return id;
}

void TextInterner::dropIndex() {
    slots_.release();
    mask_ = 0;
}

}  // namespace spine
