// The picture of one listing: the figures of the title line, the two panels and
// the legend, built row by row and written as one SVG document at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "homblock.hpp"
#include "intern.hpp"
#include "layers.hpp"
#include "listing.hpp"
#include "output.hpp"

namespace spine::plot {

// Sizes of the picture, in pixels.
inline constexpr std::uint32_t kPanelSize = 440;
// Rows drawn one by one in a panel before it switches to the reduced form.
inline constexpr std::size_t kExactSegments = 20000;
inline constexpr std::size_t kExactMarks = 20000;
// Backbone blocks named in the legend; the rest are counted.
inline constexpr std::size_t kLegendBlocks = 12;

class Figure {
public:
    Figure();

    // Adds one row. False when the row would make more distinct backbone block
    // names than the block table can number (about 4.29 billion).
    bool add(const Row& row);

    // Writes the SVG; name is the input's name, shown in the title.
    void write(Output& out, std::string_view name);

    const Summary& summary() const noexcept { return sum_; }
    const SegmentLayer& dotPlot() const noexcept { return dots_; }
    const MarkLayer& orders() const noexcept { return orders_; }

    // The figures of the title line, as plain text.
    std::string figuresLine() const;
    // The same in two parts: the counts, and the genome-1 length on the backbone.
    void figures(std::string& counts, std::string& cover) const;

private:
    std::uint8_t classOf(std::string_view label, bool& backbone, bool& tooMany);

    Summary sum_;
    CollinearRuns runs_;
    TextInterner blocks_;  // distinct backbone block names, in order of first appearance
    std::uint32_t lastBlock_ = TextInterner::kNone;
    std::string lastLabel_;
    bool lastReverse_ = false;
    bool haveLast_ = false;
    SegmentLayer dots_;
    MarkLayer orders_;
    std::uint64_t maxX_ = 0, maxY_ = 0, maxC1_ = 0, maxC2_ = 0;
};

// The colour of a class, as "#rrggbb".
std::string_view classColour(std::uint8_t cls) noexcept;

}  // namespace spine::plot
