/*
 * Folds each row into the model as it is read. The tally counts the row first, and its block id
 * then picks the colour class and label slot; the same row updates the inversion boxes, the axis
 * maxima and both layers. Call finish after the last add, because it closes the tally and the
 * segment layer.
 */
#include "model.hpp"

#include <algorithm>

namespace spine::plot {

// The layers' cells are half a pixel of the data area: see layers.hpp.
Model::Model() : dots_(2 * kPlotSize, 2 * kPlotSize, kExactSegments), orders_(2 * kPlotSize, 2 * kPlotSize, kExactMarks) {}

bool Model::add(const ListingRow& listingRow) {
    // A refused row returns here, before any panel state changes.
    if (!tally_.add(listingRow)) return false;
    const Row row = plotRow(listingRow);
    // HOM and RC have a class each; every other label is a backbone block,
    // whose colour comes from its id, so that neighbouring blocks of the chain
    // differ.
    const std::uint32_t block = tally_.blockId();
    const bool backbone = block != TextInterner::kNone;
    // Colours repeat every 8 blocks: id 9 gives 3 + 9 % 8 = 4, the same class as id 1.
    const std::uint8_t cls = backbone ? static_cast<std::uint8_t>(kBackboneClass0 + block % kBackboneColours)
                             : row.label == "RC" ? kReverseClass
                                                 : kHomClass;

    if (backbone && block < kLabelledBlocks) {
        const std::uint64_t len = rowLength(row);
        if (block >= spans_.size()) spans_.resize(block + 1);
        BlockSpan& b = spans_[block];
        // A new span has length 0, so its first row fills it; on a tie the earlier row stays.
        if (len > b.length) b = BlockSpan{row.x0, row.y0, row.x1, row.y1, row.circ1, row.circ2, len};
    }
    const InversionRuns::Step step = inversionRuns_.add(row.reverse, static_cast<std::int64_t>(row.circ2));
    if (step != InversionRuns::Step::Forward) {
        if (step == InversionRuns::Step::Continues) {
            // Beyond the limit, the last box belongs to an earlier run and must not grow.
            if (runs_ <= kBoxedInversions) {
                InversionBox& box = boxes_.back();
                box.x0 = std::min(box.x0, row.x0);
                box.x1 = std::max(box.x1, row.x1);
                box.y0 = std::min({box.y0, row.y0, row.y1});
                box.y1 = std::max({box.y1, row.y0, row.y1});
            }
        } else {
            ++runs_;
            if (runs_ <= kBoxedInversions)
                boxes_.push_back(InversionBox{row.x0, row.x1, std::min(row.y0, row.y1), std::max(row.y0, row.y1)});
        }
    }

    maxX_ = std::max({maxX_, row.x0, row.x1});
    maxY_ = std::max({maxY_, row.y0, row.y1});
    maxC1_ = std::max(maxC1_, row.circ1);
    maxC2_ = std::max(maxC2_, row.circ2);

    Segment seg;
    seg.x0 = row.x0;
    seg.y0 = row.y0;
    seg.x1 = row.x1;
    seg.y1 = row.y1;
    seg.cls = cls;
    // Compares with the previous row, so the last* fields are updated only after this.
    seg.continues = haveLast_ && row.reverse == lastReverse_ && row.label == lastLabel_;
    dots_.add(seg);
    orders_.add(Mark{row.circ1, row.circ2, cls});

    // Keeps its own copy, since row.label is only a view of text held elsewhere.
    if (!haveLast_ || row.label != lastLabel_) lastLabel_.assign(row.label);
    lastReverse_ = row.reverse;
    haveLast_ = true;
    return true;
}

void Model::finish() {
    tally_.finish();
    dots_.finish();
}

}  // namespace spine::plot
