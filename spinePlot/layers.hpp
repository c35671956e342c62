// What the two panels draw, kept small whatever the input size.
//
// A listing can hold tens of millions of rows, but a panel is a few hundred
// pixels wide: most rows of a large listing are far shorter than a pixel, and
// consecutive rows of a collinear block draw one straight line. Each panel keeps
// its rows exactly while they are few. Past a budget it switches to a reduced
// form: chains of rows that draw one straight line become one segment, and what
// is smaller than a pixel goes into a raster of cells no bigger than a pixel.
//
// The scale is not known until the last row has been read, so the raster grows
// by doubling: it covers [0, nx * 2^shiftX) x [0, ny * 2^shiftY) in genome
// units, and a row beyond that halves its resolution in that direction (two
// cells become one). With nx twice the panel width, a cell is never wider than a
// pixel of the final picture: shiftX is the smallest shift that covers the
// largest position P, so P >= (nx / 2) * 2^shiftX and a pixel, P / (nx / 2)
// units wide, holds at least one whole cell. (When the whole range is narrower
// than the panel in units, a cell is one unit: positions are whole numbers.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace spine::plot {

// Colour classes. A cell keeps the highest class drawn into it, which is also
// the drawing order: off-backbone rows at the bottom, backbone rows on top.
inline constexpr std::uint8_t kNothing = 0;
inline constexpr std::uint8_t kHomClass = 1;      // forward row off the backbone
inline constexpr std::uint8_t kReverseClass = 2;  // reverse row
inline constexpr std::uint8_t kBackboneClass0 = 3;  // backbone colours 3, 4, ...
inline constexpr std::uint8_t kBackboneColours = 8;
inline constexpr std::uint8_t kClasses = kBackboneClass0 + kBackboneColours;

class CellGrid {
public:
    // nx and ny must be even. No memory is taken until the first cell is marked.
    CellGrid(std::uint32_t nx, std::uint32_t ny);

    // Halves the resolution until (x, y) lies inside.
    void cover(std::uint64_t x, std::uint64_t y);
    // Marks the cell of (x, y), which must lie inside.
    void mark(std::uint64_t x, std::uint64_t y, std::uint8_t cls);
    // Marks every cell on the straight line between two covered points.
    void line(std::uint64_t x0, std::uint64_t y0, std::uint64_t x1, std::uint64_t y1, std::uint8_t cls);

    std::uint32_t nx() const noexcept { return nx_; }
    std::uint32_t ny() const noexcept { return ny_; }
    unsigned shiftX() const noexcept { return shiftX_; }
    unsigned shiftY() const noexcept { return shiftY_; }
    bool empty() const noexcept { return cells_.empty(); }
    std::uint8_t at(std::uint32_t cx, std::uint32_t cy) const noexcept {
        return cells_.empty() ? kNothing : cells_[std::size_t{cy} * nx_ + cx];
    }

private:
    void put(std::uint64_t cx, std::uint64_t cy, std::uint8_t cls) noexcept;
    void foldX();
    void foldY();

    std::uint32_t nx_, ny_;
    unsigned shiftX_ = 0, shiftY_ = 0;
    std::vector<std::uint8_t> cells_;
};

// Maps the cells onto a w x h picture of the range [0, maxX] x [0, maxY], row 0
// at the top (the largest genome-2 positions), each cell to the pixel holding
// its centre; a pixel keeps the highest class. maxX and maxY should be the
// largest positions covered.
std::vector<std::uint8_t> toPixels(const CellGrid& grid, std::uint64_t maxX, std::uint64_t maxY, std::uint32_t w,
                                   std::uint32_t h);

struct Segment {
    std::uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint8_t cls = kNothing;
    // Same label and direction as the row before: the two may draw one line.
    bool continues = false;
};

// Panel 1: one segment per row, from (genome-1 start, its genome-2 position) to
// (genome-1 end, its genome-2 position).
class SegmentLayer {
public:
    SegmentLayer(std::uint32_t cellsX, std::uint32_t cellsY, std::size_t budget);

    void add(const Segment& s);
    // Call once after the last row.
    void finish();

    bool reduced() const noexcept { return reduced_; }
    const std::vector<Segment>& segments() const noexcept { return segs_; }
    const CellGrid& grid() const noexcept { return grid_; }

private:
    void feed(const Segment& s);
    void commit(const Segment& s);
    void compact();
    bool belowCell(const Segment& s) const noexcept;
    bool canJoin(const Segment& a, const Segment& b) const noexcept;

    CellGrid grid_;
    std::size_t budget_;
    bool reduced_ = false;
    std::vector<Segment> segs_;
    Segment open_;  // reduced form: the chain being extended
    bool hasOpen_ = false;
};

struct Mark {
    std::uint64_t x = 0, y = 0;
    std::uint8_t cls = kNothing;
};

// Panel 2: one mark per row at (circular genome-1 number, circular genome-2 number).
class MarkLayer {
public:
    MarkLayer(std::uint32_t cellsX, std::uint32_t cellsY, std::size_t budget);

    void add(const Mark& m);

    bool reduced() const noexcept { return reduced_; }
    const std::vector<Mark>& marks() const noexcept { return marks_; }
    const CellGrid& grid() const noexcept { return grid_; }

private:
    CellGrid grid_;
    std::size_t budget_;
    bool reduced_ = false;
    std::vector<Mark> marks_;
};

}  // namespace spine::plot
