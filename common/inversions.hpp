// Inversions as a listing shows them, row by row: a maximal run of reverse
// rows, consecutive in the listing (genome-1 order), whose circular genome-2
// numbers fall by exactly one from each row to the next. An inverted stretch of
// genome 2 holds its blocks in the same order, read backwards: along genome 1
// they come reversed, one after the other, in falling genome-2 order. Rows in
// between that break the fall (another block moved in) end the run.
//
// spineStats also joins a run that goes on over the end of the listing (genome
// 1 is a circle) or over the end of genome 2's numbering (n to 1); this class
// sees one row at a time and leaves that to the caller.
#pragma once

#include <cstdint>

#include "decimal.hpp"

namespace spine {

class InversionRuns {
public:
    enum class Step { Forward, Starts, Continues };

    // The next row: a forward row, a reverse row that starts a run, or one
    // that continues the run of the row before.
    Step add(bool reverse, std::int64_t circ2) noexcept {
        if (!reverse) {
            inRun_ = false;
            return Step::Forward;
        }
        const bool continues = inRun_ && wrapSub(last_, circ2) == 1;
        inRun_ = true;
        last_ = circ2;
        return continues ? Step::Continues : Step::Starts;
    }

private:
    bool inRun_ = false;
    std::int64_t last_ = 0;
};

}  // namespace spine
