/*
 * Hands the comparison of the two orders to arrangement::compareWithListing and copies its result
 * across, an empty result staying empty. The vector form converts its arguments and calls the span
 * form.
 */
#include "order.hpp"

#include "arrangement.hpp"

namespace spine::stats {

std::optional<OrderDistance> compareOrders(std::span<const std::uint32_t> circ2, const Bits& reverse,
                                           std::span<const std::uint32_t> record) {
    const std::optional<arrangement::ListingDistance> a = arrangement::compareWithListing(circ2, reverse, record);
    if (!a) return std::nullopt;
    return OrderDistance{a->breakpoints, a->dcj, a->joins};
}

std::optional<OrderDistance> compareOrders(const std::vector<std::int64_t>& circ2, const std::vector<bool>& reverse,
                                           const std::vector<std::uint32_t>& record) {
    std::vector<std::uint32_t> c(circ2.size());
    Bits rev;
    rev.resize(circ2.size());
    for (std::size_t i = 0; i < circ2.size(); ++i) {
        // Out-of-range numbers become 0 here, because the cast alone would wrap them into
        // plausible ones: 2^32 + 5 would turn into 5.
        c[i] = circ2[i] >= 1 && circ2[i] <= 0xfffffffe ? static_cast<std::uint32_t>(circ2[i]) : 0;
        rev.set(i, reverse[i]);
    }
    return compareOrders(std::span<const std::uint32_t>(c), rev, std::span<const std::uint32_t>(record));
}

}  // namespace spine::stats
