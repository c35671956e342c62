/*
 * Handles names the inline path passes on: 2_HomBlock_2_HomBlock_7 still yields 7.
 */
#include "homblock.hpp"

#include "text.hpp"

namespace spine {

std::int64_t genome2OrdinalSlow(std::string_view name, std::string& scratch) {
    return parseDecimal(removeAll(name, kGenome2Prefix, scratch));
}

}  // namespace spine
