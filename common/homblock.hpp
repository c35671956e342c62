// The rules of the HomBlk table that more than one program reads the same way.
//
// pairCoords numbers the aligned segments twice: by their order along genome 1
// ("1_HomBlock_" + ordinal, column 3) and by their order along genome 2
// ("2_HomBlock_" + ordinal, column 6). Two segments that are neighbours in both
// genomes, in the same orientation, belong to one stretch of conserved gene
// order: a collinear block. Reading rows in genome-1 order, a block is a run of
// forward rows whose genome-2 ordinals go up by exactly one from row to row. A
// segment reverse-complemented in genome 2 breaks the run; it is an inversion,
// not part of any collinear block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "decimal.hpp"

namespace spine {

inline constexpr std::string_view kGenome1Prefix = "1_HomBlock_";
inline constexpr std::string_view kGenome2Prefix = "2_HomBlock_";

// Out-of-line part of genome2Ordinal for names that need a copy.
std::int64_t genome2OrdinalSlow(std::string_view name, std::string& scratch);

// The genome-2 ordinal of a block name as spineTrace reads it: the decimal
// value (parseDecimal rules) of what is left after removing every "2_HomBlock_"
// (one left-to-right pass, see removeAll). The usual "2_HomBlock_" + digits
// needs no copy. scratch is working space.
inline std::int64_t genome2Ordinal(std::string_view name, std::string& scratch) {
    if (name.starts_with(kGenome2Prefix)) {
        const std::string_view rest = name.substr(kGenome2Prefix.size());
        // Without a '_' the rest cannot hold another prefix.
        if (rest.find('_') == std::string_view::npos) return parseDecimal(rest);
    }
    return genome2OrdinalSlow(name, scratch);
}

// Collinear blocks: a maximal run of consecutive forward rows whose genome-2
// ordinals rise by exactly one (wrapping int64 difference == 1); a reverse row
// ends the run and belongs to no block. Feed the rows in file order.
class CollinearRuns {
public:
    // A reverse row: ends any run.
    void reverseRow() noexcept { inRun_ = false; }

    // A forward row with this genome-2 ordinal: true when it starts a new block.
    bool startsBlock(std::int64_t ordinal) noexcept {
        const bool start = !inRun_ || wrapSub(ordinal, lastOrdinal_) != 1;
        inRun_ = true;
        lastOrdinal_ = ordinal;
        return start;
    }

private:
    bool inRun_ = false;
    std::int64_t lastOrdinal_ = 0;
};

}  // namespace spine
