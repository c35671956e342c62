#include "order.hpp"

namespace spine::stats {

std::optional<OrderDistance> compareOrders(std::span<const std::uint32_t> circ2, const Bits& reverse,
                                           std::span<const std::uint32_t> record) {
    const std::size_t n = circ2.size();
    constexpr std::uint32_t kEmpty = 0xffffffffu;
    // at[p]: the row at position p of genome 2 (0-based).
    BigArray<std::uint32_t> at(n);
    std::fill(at.begin(), at.end(), kEmpty);
    for (std::size_t r = 0; r < n; ++r) {
        const std::uint32_t c = circ2[r];
        if (c == 0 || c > n || at[c - 1] != kEmpty) return std::nullopt;
        at[c - 1] = static_cast<std::uint32_t>(r);
    }
    OrderDistance d;
    if (n == 0) return d;
    const bool draft = !record.empty();

    const auto next = [n](std::size_t p) { return p + 1 == n ? 0 : p + 1; };
    const auto prev = [n](std::size_t p) { return p == 0 ? n - 1 : p - 1; };

    // Block ends: end 2r is the tail (start) of row r, 2r + 1 its head.
    // Genome 1 joins the head of r to the tail of r + 1. Genome 2 joins the
    // end of each block that points along the circle (the head of a forward
    // block, the tail of a reversed one) to the end of the next block that
    // points back, unless the two blocks lie in different records of a draft:
    // then both ends are loose (kLoose).
    constexpr std::size_t kLoose = static_cast<std::size_t>(-1);
    const auto mate1 = [&](std::size_t e) -> std::size_t {
        const std::size_t r = e / 2;
        return (e & 1) ? 2 * next(r) : 2 * prev(r) + 1;
    };
    const auto mate2 = [&](std::size_t e) -> std::size_t {
        const std::size_t r = e / 2;
        const bool head = e & 1;
        const std::size_t p = circ2[r] - 1;
        // The end that faces the following block in genome 2.
        const bool facesNext = head != reverse[r];
        const std::size_t s = at[facesNext ? next(p) : prev(p)];
        if (draft && record[s] != record[r]) return kLoose;
        if (facesNext) return reverse[s] ? 2 * s + 1 : 2 * s;  // the end of s that faces back
        return reverse[s] ? 2 * s : 2 * s + 1;                  // the end of s that faces forward
    };

    // Breakpoints: adjacency (+a, +b) of genome 1, b = a + 1 round the circle,
    // is kept when genome 2 joins the head of a to the tail of b (+a +b, or
    // -b -a), or leaves both loose.
    if (n > 1) {
        for (std::size_t a = 0; a < n; ++a) {
            const std::size_t m = mate2(2 * a + 1);
            const bool kept = m == 2 * next(a) || (m == kLoose && mate2(2 * next(a)) == kLoose);
            if (!kept) ++d.breakpoints;
        }
    }

    // Components of the adjacency graph: every end has one partner in genome 1
    // and at most one in genome 2, so alternating between them runs along
    // paths (from a loose end to a loose end) and round cycles.
    Bits seen;
    seen.resize(2 * n);
    std::uint64_t components = 0;
    if (draft) {
        for (std::size_t e0 = 0; e0 < 2 * n; ++e0) {
            if (seen[e0] || mate2(e0) != kLoose) continue;
            ++components;
            std::size_t e = e0;
            for (;;) {
                seen.set(e, true);
                const std::size_t f = mate1(e);
                seen.set(f, true);
                if ((e = mate2(f)) == kLoose) break;
            }
        }
    }
    for (std::size_t e0 = 0; e0 < 2 * n; ++e0) {
        if (seen[e0]) continue;
        ++components;
        std::size_t e = e0;
        do {
            seen.set(e, true);
            const std::size_t f = mate1(e);
            seen.set(f, true);
            e = mate2(f);
        } while (e != e0);
    }
    d.dcj = n - components;
    if (draft) {
        for (std::size_t p = 0; p < n; ++p) d.joins += record[at[p]] != record[at[next(p)]];
    }
    return d;
}

std::optional<OrderDistance> compareOrders(const std::vector<std::int64_t>& circ2, const std::vector<bool>& reverse,
                                           const std::vector<std::uint32_t>& record) {
    std::vector<std::uint32_t> c(circ2.size());
    Bits rev;
    rev.resize(circ2.size());
    for (std::size_t i = 0; i < circ2.size(); ++i) {
        c[i] = circ2[i] >= 1 && circ2[i] <= 0xfffffffe ? static_cast<std::uint32_t>(circ2[i]) : 0;
        rev.set(i, reverse[i]);
    }
    return compareOrders(std::span<const std::uint32_t>(c), rev, std::span<const std::uint32_t>(record));
}

}  // namespace spine::stats
