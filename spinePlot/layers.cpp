#include "layers.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace spine::plot {

namespace {

constexpr std::uint64_t absDiff(std::uint64_t a, std::uint64_t b) noexcept { return a >= b ? a - b : b - a; }

// Whether p lies within one cell of the straight line from a to q, measured
// along the axis the line runs along least steeply. Coordinates are in cells.
bool nearChord(double ax, double ay, double qx, double qy, double px, double py) noexcept {
    const double dx = qx - ax, dy = qy - ay;
    if (dx == 0 && dy == 0) return std::fabs(px - ax) < 1 && std::fabs(py - ay) < 1;
    if (std::fabs(dx) >= std::fabs(dy)) return std::fabs(py - (ay + (px - ax) / dx * dy)) < 1;
    return std::fabs(px - (ax + (py - ay) / dy * dx)) < 1;
}

}  // namespace

CellGrid::CellGrid(std::uint32_t nx, std::uint32_t ny) : nx_(std::max<std::uint32_t>(nx & ~1u, 2)),
                                                          ny_(std::max<std::uint32_t>(ny & ~1u, 2)) {}

void CellGrid::cover(std::uint64_t x, std::uint64_t y) {
    while ((x >> shiftX_) >= nx_) foldX();
    while ((y >> shiftY_) >= ny_) foldY();
}

void CellGrid::put(std::uint64_t cx, std::uint64_t cy, std::uint8_t cls) noexcept {
    if (cells_.empty()) cells_.assign(std::size_t{nx_} * ny_, kNothing);
    std::uint8_t& c = cells_[static_cast<std::size_t>(cy) * nx_ + static_cast<std::size_t>(cx)];
    c = std::max(c, cls);
}

void CellGrid::mark(std::uint64_t x, std::uint64_t y, std::uint8_t cls) {
    put(x >> shiftX_, y >> shiftY_, cls);
}

void CellGrid::line(std::uint64_t x0, std::uint64_t y0, std::uint64_t x1, std::uint64_t y1, std::uint8_t cls) {
    // Bresenham over cells; cell indices are below 2^32, so int64 cannot overflow.
    std::int64_t cx = static_cast<std::int64_t>(x0 >> shiftX_), cy = static_cast<std::int64_t>(y0 >> shiftY_);
    const std::int64_t ex = static_cast<std::int64_t>(x1 >> shiftX_), ey = static_cast<std::int64_t>(y1 >> shiftY_);
    const std::int64_t dx = ex >= cx ? ex - cx : cx - ex, dy = ey >= cy ? ey - cy : cy - ey;
    const std::int64_t sx = ex >= cx ? 1 : -1, sy = ey >= cy ? 1 : -1;
    std::int64_t e = dx - dy;
    for (;;) {
        put(static_cast<std::uint64_t>(cx), static_cast<std::uint64_t>(cy), cls);
        if (cx == ex && cy == ey) break;
        const std::int64_t e2 = 2 * e;
        if (e2 > -dy) {
            e -= dy;
            cx += sx;
        }
        if (e2 < dx) {
            e += dx;
            cy += sy;
        }
    }
}

void CellGrid::foldX() {
    ++shiftX_;
    if (cells_.empty()) return;
    const std::size_t half = nx_ / 2;
    for (std::size_t r = 0; r < ny_; ++r) {
        std::uint8_t* row = cells_.data() + r * nx_;
        for (std::size_t i = 0; i < half; ++i) row[i] = std::max(row[2 * i], row[2 * i + 1]);
        std::fill(row + half, row + nx_, kNothing);
    }
}

void CellGrid::foldY() {
    ++shiftY_;
    if (cells_.empty()) return;
    const std::size_t half = ny_ / 2;
    for (std::size_t r = 0; r < half; ++r) {
        std::uint8_t* out = cells_.data() + r * nx_;
        const std::uint8_t* a = cells_.data() + 2 * r * nx_;
        const std::uint8_t* b = a + nx_;
        for (std::size_t i = 0; i < nx_; ++i) out[i] = std::max(a[i], b[i]);
    }
    std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(half * nx_), cells_.end(), kNothing);
}

std::vector<std::uint8_t> toPixels(const CellGrid& grid, std::uint64_t maxX, std::uint64_t maxY, std::uint32_t w,
                                   std::uint32_t h) {
    std::vector<std::uint8_t> pixels(std::size_t{w} * h, kNothing);
    if (grid.empty() || w == 0 || h == 0) return pixels;
    const double cellW = std::ldexp(1.0, static_cast<int>(grid.shiftX()));
    const double cellH = std::ldexp(1.0, static_cast<int>(grid.shiftY()));
    const double fx = w / static_cast<double>(std::max<std::uint64_t>(maxX, 1));
    const double fy = h / static_cast<double>(std::max<std::uint64_t>(maxY, 1));
    // Pixel column of each cell column (and row), worked out once.
    std::vector<std::uint32_t> col(grid.nx()), row(grid.ny());
    for (std::uint32_t cx = 0; cx < grid.nx(); ++cx) {
        const double p = std::floor((cx + 0.5) * cellW * fx);
        col[cx] = p >= w - 1 ? w - 1 : static_cast<std::uint32_t>(p);
    }
    for (std::uint32_t cy = 0; cy < grid.ny(); ++cy) {
        const double p = std::floor((cy + 0.5) * cellH * fy);
        row[cy] = h - 1 - (p >= h - 1 ? h - 1 : static_cast<std::uint32_t>(p));  // row 0 at the top
    }
    for (std::uint32_t cy = 0; cy < grid.ny(); ++cy) {
        for (std::uint32_t cx = 0; cx < grid.nx(); ++cx) {
            const std::uint8_t c = grid.at(cx, cy);
            if (c == kNothing) continue;
            std::uint8_t& p = pixels[std::size_t{row[cy]} * w + col[cx]];
            p = std::max(p, c);
        }
    }
    return pixels;
}

SegmentLayer::SegmentLayer(std::uint32_t cellsX, std::uint32_t cellsY, std::size_t budget)
    : grid_(cellsX, cellsY), budget_(std::max<std::size_t>(budget, 4)) {}

void SegmentLayer::add(const Segment& s) {
    grid_.cover(std::max(s.x0, s.x1), std::max(s.y0, s.y1));
    if (reduced_) {
        feed(s);
        return;
    }
    segs_.push_back(s);
    if (segs_.size() <= budget_) return;
    // Too many to draw one by one: from here on, reduce.
    reduced_ = true;
    std::vector<Segment> rows;
    rows.swap(segs_);
    for (const Segment& r : rows) feed(r);
}

void SegmentLayer::finish() {
    if (hasOpen_) commit(open_);
    hasOpen_ = false;
}

void SegmentLayer::feed(const Segment& s) {
    if (hasOpen_ && s.continues && canJoin(open_, s)) {
        open_.x1 = s.x1;
        open_.y1 = s.y1;
        return;
    }
    if (hasOpen_) commit(open_);
    open_ = s;
    hasOpen_ = true;
}

void SegmentLayer::commit(const Segment& s) {
    if (belowCell(s)) {
        grid_.mark(s.x0, s.y0, s.cls);
        grid_.mark(s.x1, s.y1, s.cls);
        return;
    }
    segs_.push_back(s);
    if (segs_.size() >= budget_) compact();
}

bool SegmentLayer::belowCell(const Segment& s) const noexcept {
    return (absDiff(s.x0, s.x1) >> grid_.shiftX()) == 0 && (absDiff(s.y0, s.y1) >> grid_.shiftY()) == 0;
}

bool SegmentLayer::canJoin(const Segment& a, const Segment& b) const noexcept {
    const unsigned sx = grid_.shiftX(), sy = grid_.shiftY();
    // The next row must start within a cell of where the chain ends...
    if ((absDiff(b.x0, a.x1) >> sx) != 0 || (absDiff(b.y0, a.y1) >> sy) != 0) return false;
    // ...go on along genome 1, and keep rising or falling along genome 2 (a
    // collinear block can wrap round the end of circular genome 2; the jump
    // back must not be drawn as a line across the panel)...
    if (b.x1 < a.x1) return false;
    if (a.y1 >= a.y0 ? b.y1 < a.y1 : b.y1 > a.y1) return false;
    // ...and the joined chord must pass within a cell of both inner ends.
    // Powers of two: the scaling is exact.
    const double fx = 1.0 / static_cast<double>(std::uint64_t{1} << sx);
    const double fy = 1.0 / static_cast<double>(std::uint64_t{1} << sy);
    const auto cx = [fx](std::uint64_t v) { return static_cast<double>(v) * fx; };
    const auto cy = [fy](std::uint64_t v) { return static_cast<double>(v) * fy; };
    return nearChord(cx(a.x0), cy(a.y0), cx(b.x1), cy(b.y1), cx(a.x1), cy(a.y1)) &&
           nearChord(cx(a.x0), cy(a.y0), cx(b.x1), cy(b.y1), cx(b.x0), cy(b.y0));
}

void SegmentLayer::compact() {
    const unsigned sx = grid_.shiftX(), sy = grid_.shiftY();
    // The resolution may have coarsened since a segment was kept.
    std::vector<Segment> kept;
    kept.reserve(segs_.size());
    for (const Segment& s : segs_) {
        if (belowCell(s)) {
            grid_.mark(s.x0, s.y0, s.cls);
            grid_.mark(s.x1, s.y1, s.cls);
        } else {
            kept.push_back(s);
        }
    }
    // Segments whose ends share cells draw the same line.
    const auto cells = [sx, sy](const Segment& s) {
        return std::make_tuple(s.cls, s.x0 >> sx, s.y0 >> sy, s.x1 >> sx, s.y1 >> sy);
    };
    const auto exact = [](const Segment& s) { return std::make_tuple(s.x0, s.y0, s.x1, s.y1); };
    std::sort(kept.begin(), kept.end(), [&](const Segment& a, const Segment& b) {
        return std::make_pair(cells(a), exact(a)) < std::make_pair(cells(b), exact(b));
    });
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [&](const Segment& a, const Segment& b) { return cells(a) == cells(b); }),
               kept.end());
    // Still too many (rows scattered over the whole panel): the shortest are
    // drawn into the raster, the longest stay lines.
    const std::size_t keep = budget_ / 2;
    if (kept.size() > keep) {
        const auto span = [sx, sy](const Segment& s) {
            return std::max(absDiff(s.x0, s.x1) >> sx, absDiff(s.y0, s.y1) >> sy);
        };
        std::sort(kept.begin(), kept.end(), [&](const Segment& a, const Segment& b) {
            const std::uint64_t la = span(a), lb = span(b);
            if (la != lb) return la > lb;
            return std::make_pair(cells(a), exact(a)) < std::make_pair(cells(b), exact(b));
        });
        for (std::size_t i = keep; i < kept.size(); ++i) {
            const Segment& s = kept[i];
            grid_.line(s.x0, s.y0, s.x1, s.y1, s.cls);
        }
        kept.resize(keep);
    }
    segs_.swap(kept);
}

MarkLayer::MarkLayer(std::uint32_t cellsX, std::uint32_t cellsY, std::size_t budget)
    : grid_(cellsX, cellsY), budget_(budget) {}

void MarkLayer::add(const Mark& m) {
    grid_.cover(m.x, m.y);
    if (reduced_) {
        grid_.mark(m.x, m.y, m.cls);
        return;
    }
    marks_.push_back(m);
    if (marks_.size() <= budget_) return;
    reduced_ = true;
    for (const Mark& k : marks_) grid_.mark(k.x, k.y, k.cls);
    std::vector<Mark>().swap(marks_);
}

}  // namespace spine::plot
