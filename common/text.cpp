/*
 * Searches, splits and escapes byte strings, copying only where the bytes change. findText does
 * the searching for removeAll, which builds its result in scratch once something has to go.
 * splitTabs and countFields look for tabs in different ways but keep one rule, tabs + 1 fields, so
 * splitTabs returns the smaller of countFields and maxFields. Returned views point into the
 * caller's line or scratch and last only as long as those bytes do.
 */
#include "text.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spine {

std::size_t findText(std::string_view hay, std::string_view needle) noexcept {
    if (needle.empty()) return 0;
    if (needle.size() > hay.size()) return std::string_view::npos;
    const void* p = memmem(hay.data(), hay.size(), needle.data(), needle.size());
    if (!p) return std::string_view::npos;
    return static_cast<std::size_t>(static_cast<const char*>(p) - hay.data());
}

std::string_view removeAll(std::string_view s, std::string_view needle, std::string& scratch) {
    std::size_t at = findText(s, needle);
    // findText finds an empty needle at 0, and the loop below would then never move forward.
    if (at == std::string_view::npos || needle.empty()) return s;
    // s must not be a view of scratch, whose old bytes are overwritten from here on.
    scratch.clear();
    std::size_t from = 0;
    while (at != std::string_view::npos) {
        scratch.append(s.data() + from, at - from);
        from = at + needle.size();
        std::size_t next = findText(s.substr(from), needle);
        // next counts from the cut, so from is added back, but npos must stay npos. Removing "X"
        // from "aXbXc": at is 1, then from is 2 and next is 1, so at becomes 3.
        at = next == std::string_view::npos ? next : from + next;
    }
    scratch.append(s.data() + from, s.size() - from);
    return scratch;
}

namespace {
// One bit (the high bit of the byte) for every tab byte among 8, exactly: no
// false positives from borrows, unlike the shorter zero-byte test.
inline std::uint64_t tabBits(std::uint64_t w) noexcept {
    constexpr std::uint64_t tabs = 0x0909090909090909ull, low7 = 0x7f7f7f7f7f7f7f7full;
    const std::uint64_t t = w ^ tabs;  // tab bytes become 0
    // No byte carries into its neighbour, as 0x7f + 0x7f is 0xfe. A tab gives 0x7f, inverted to
    // 0x80; 'A' gives t = 0x48, a sum of 0xc7, then 0xff, inverted to 0.
    return ~(((t & low7) + low7) | t | low7);
}
}  // namespace

// maxFields must be at least 1, since the limit is tested only after a field is stored.
std::size_t splitTabs(std::string_view line, std::string_view* fields, std::size_t maxFields) noexcept {
    static_assert(std::endian::native == std::endian::little, "byte order of the word scan");
    // Fields are short (coordinates, block names): scan 16, then 8 bytes at a
    // time rather than call memchr once per field. Each step pays (measured on
    // 100,000 rows in cache): without the 8-byte step HomBlk rows split 15%
    // slower, with memchr per field 30% slower, listing rows 70% slower.
    std::size_t n = 0;
    const char* const base = line.data();
    const std::size_t len = line.size();
    // from is the start of the open field and i the next byte to scan; from may lag behind by
    // several blocks when a field is long.
    std::size_t from = 0, i = 0;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    for (; i + 16 <= len; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
        for (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab))); bits; bits &= bits - 1) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(bits));
            fields[n++] = std::string_view(base + from, at - from);
            from = at + 1;
            if (n == maxFields) return n;
        }
    }
#endif
    for (; i + 8 <= len; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, base + i, 8);
        for (std::uint64_t bits = tabBits(w); bits; bits &= bits - 1) {
            // The mark is the top bit of its byte: a tab in byte 2 sets bit 23, and 23 / 8 is 2.
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(bits)) / 8;
            fields[n++] = std::string_view(base + from, at - from);
            from = at + 1;
            if (n == maxFields) return n;
        }
    }
    for (; i < len; ++i) {
        if (base[i] != '\t') continue;
        fields[n++] = std::string_view(base + from, i - from);
        from = i + 1;
        if (n == maxFields) return n;
    }
    // Fewer than maxFields are filled here, so there is room for the last field, which is empty
    // after a trailing tab or for an empty line.
    fields[n++] = std::string_view(base + from, len - from);
    return n;
}

std::size_t countFields(std::string_view line) noexcept {
    std::size_t n = 1;
    const char* p = line.data();
    const char* end = p + line.size();
    while (p != end) {
        const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)));
        if (!tab) break;
        ++n;
        p = tab + 1;
    }
    return n;
}

void appendCell(std::string& s, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\t': s += "\\t"; break;
            case '\n': s += "\\n"; break;
            case '\r': s += "\\r"; break;
            // Escaping the backslash too keeps a real tab distinct from a name that holds a
            // backslash and a "t".
            case '\\': s += "\\\\"; break;
            default: s += c;
        }
    }
}

}  // namespace spine
