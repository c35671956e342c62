#include "order.hpp"

#include "arrangement.hpp"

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
    if (n > arrangement::kMaxBlocks) return std::nullopt;
    // Genome 1 is the rows in listing order, all forward; genome 2 the rows in
    // genome-2 order, a reversed row with a minus, in its records when a draft.
    BigArray<std::int32_t> one(n), two(n);
    BigArray<std::uint32_t> records;
    if (!record.empty()) records.resize(n);
    for (std::size_t p = 0; p < n; ++p) {
        one[p] = static_cast<std::int32_t>(p + 1);
        const std::uint32_t r = at[p];
        two[p] = reverse[r] ? -static_cast<std::int32_t>(r + 1) : static_cast<std::int32_t>(r + 1);
        if (!record.empty()) records[p] = record[r];
    }
    arrangement::Workspace w;
    const arrangement::Distance a =
        w.compare({std::span<const std::int32_t>(one.data(), n), {}},
                  {std::span<const std::int32_t>(two.data(), n), std::span<const std::uint32_t>(records.data(), records.size())});
    d.breakpoints = a.breakpointsA;
    d.dcj = a.dcj;
    d.joins = a.loosePairsB;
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
