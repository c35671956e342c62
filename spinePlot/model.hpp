// What a listing shows, gathered row by row while it is read: the figures of
// the title line and the legend (common/listingfigures.hpp, the same as
// spineStats'), the colour class of every row, the names of the backbone
// blocks in order of first appearance, and the contents of the two panels.
// Nothing here knows about SVG; figure.hpp draws a finished model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "intern.hpp"
#include "inversions.hpp"
#include "layers.hpp"
#include "listing.hpp"
#include "listingfigures.hpp"
#include "replicationtable.hpp"

namespace spine::plot {

// A panel is a square of this many pixels; the data stay kPanelPad inside its
// frame, so marks at the largest value are whole. The layers' cells are sized
// from the data area, kPlotSize pixels wide.
inline constexpr std::uint32_t kPanelSize = 440;
inline constexpr std::uint32_t kPanelPad = 8;
inline constexpr std::uint32_t kPlotSize = kPanelSize - 2 * kPanelPad;
// Rows drawn one by one in a panel before it switches to the reduced form.
inline constexpr std::size_t kExactSegments = 20000;
inline constexpr std::size_t kExactMarks = 20000;

// Backbone blocks whose place is kept for their number label, inversions whose
// box is kept: the first ones of a listing (more would only cover the picture).
inline constexpr std::size_t kLabelledBlocks = 60;
inline constexpr std::size_t kBoxedInversions = 2000;

// Genome-1 length of a row: both ends count.
constexpr std::uint64_t rowLength(const Row& r) noexcept { return saturatingAdd(r.x1 - r.x0, 1); }

// Where a backbone block's label goes: beside the middle of its longest row in
// the dot plot and beside that row's mark in the circular orders, a place on
// the block's line even when the block runs over the end of a genome.
struct BlockSpan {
    std::uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the longest row's ends
    std::uint64_t c1 = 0, c2 = 0;                   // its circular numbers
    std::uint64_t length = 0;                       // its genome-1 length
};

// Where replication starts and ends in each genome, for the marks on the dot
// plot's edges and the inversion-symmetry line through them: positions from 1
// in the listing's coordinates.
struct Replication {
    std::int64_t length[2] = {0, 0};    // 0: the genome's largest position in the listing
    std::int64_t origin[2] = {1, 1};
    std::int64_t terminus[2] = {0, 0};  // 0: the point opposite the origin
    OriginSource source[2] = {OriginSource::Default, OriginSource::Default};
};

// The extent of an inversion in the dot plot.
struct InversionBox {
    std::uint64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

class Model {
public:
    Model();

    // Adds one row. False when the listing has more rows than the figures can
    // count (ListingTally::kMaxRows).
    bool add(const ListingRow& row);
    // Call once after the last row, before drawing.
    void finish();

    // The listing's figures, as every program counts them (valid after finish).
    const ListingFigures& figures() const noexcept { return tally_.figures(); }
    // Distinct backbone block names, ids in order of first appearance.
    const TextInterner& backboneBlocks() const noexcept { return tally_.backboneBlocks(); }
    // Panel 1, the synteny dot plot; panel 2, the circular orders.
    const SegmentLayer& dotPlot() const noexcept { return dots_; }
    const MarkLayer& orders() const noexcept { return orders_; }

    // Places of the first kLabelledBlocks backbone blocks, by block id.
    const std::vector<BlockSpan>& blockSpans() const noexcept { return spans_; }
    // Inversions as InversionRuns finds them row by row, one box each: the first
    // kBoxedInversions of them, of boxedRuns() in all. An inversion that runs
    // over the end of a genome draws as two boxes, at opposite corners, and
    // counts once in figures().inversions.
    const std::vector<InversionBox>& inversions() const noexcept { return boxes_; }
    std::uint64_t boxedRuns() const noexcept { return runs_; }

    // The largest genome positions and circular numbers seen.
    std::uint64_t maxGenome1() const noexcept { return maxX_; }
    std::uint64_t maxGenome2() const noexcept { return maxY_; }
    std::uint64_t maxCircular1() const noexcept { return maxC1_; }
    std::uint64_t maxCircular2() const noexcept { return maxC2_; }

private:
    ListingTally tally_;
    std::uint64_t runs_ = 0;
    std::string lastLabel_;
    bool lastReverse_ = false;
    bool haveLast_ = false;
    SegmentLayer dots_;
    MarkLayer orders_;
    std::uint64_t maxX_ = 0, maxY_ = 0, maxC1_ = 0, maxC2_ = 0;
    std::vector<BlockSpan> spans_;
    std::vector<InversionBox> boxes_;
    InversionRuns inversionRuns_;
};

}  // namespace spine::plot
