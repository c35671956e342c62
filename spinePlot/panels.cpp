#include "panels.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "style.hpp"
#include "svgtext.hpp"

namespace spine::plot {

namespace {

// One panel's coordinate system: genome (or circular-number) space to pixels.
struct Frame {
    int left = 0;
    std::uint64_t maxX = 1, maxY = 1;
    Axis ax, ay;

    double px(std::uint64_t x) const {
        return left + kPad + static_cast<double>(x) * kPlot / static_cast<double>(maxX);
    }
    double py(std::uint64_t y) const {
        return kTop + kPad + kPlot - static_cast<double>(y) * kPlot / static_cast<double>(maxY);
    }
    double pxAt(double x) const { return left + kPad + x * kPlot / static_cast<double>(maxX); }
    double pyAt(double y) const { return kTop + kPad + kPlot - y * kPlot / static_cast<double>(maxY); }
};

// Calls f(value) for every tick from 0 to max without overflowing.
template <class F>
void forTicks(const Axis& a, std::uint64_t max, F f) {
    for (std::uint64_t v = 0;; v += a.step) {
        f(v);
        if (max - v < a.step) break;
    }
}

std::string axisTitle(std::string_view what, const Axis& a) {
    std::string t(what);
    if (!a.unitName.empty()) {
        t += " (";
        t += a.unitName;
        t += ')';
    }
    return t;
}

void writeAxes(std::string& s, const Frame& f, std::string_view panelTitle, std::string_view caption,
               std::string_view xTitle, std::string_view yTitle) {
    s += "<text x=\"";
    appendWhole(s, f.left);
    s += "\" y=\"";
    appendWhole(s, kTop - 14);
    s += "\" font-size=\"15\" font-weight=\"bold\" fill=\"#222222\">";
    s += panelTitle;
    s += "</text>\n<text x=\"";
    appendWhole(s, f.left + kPanel);
    s += "\" y=\"";
    appendWhole(s, kTop - 14);
    s += "\" font-size=\"12\" fill=\"#555555\" text-anchor=\"end\">";
    s += caption;
    s += "</text>\n";

    // Light grid lines at the ticks, under everything.
    s += "<path stroke=\"#e6e6e6\" stroke-width=\"1\" fill=\"none\" d=\"";
    forTicks(f.ax, f.maxX, [&](std::uint64_t v) {
        s += 'M';
        appendCoord(s, f.px(v));
        s += ' ';
        appendWhole(s, kTop);
        s += 'V';
        appendWhole(s, kBottom);
    });
    forTicks(f.ay, f.maxY, [&](std::uint64_t v) {
        s += 'M';
        appendWhole(s, f.left);
        s += ' ';
        appendCoord(s, f.py(v));
        s += 'H';
        appendWhole(s, f.left + kPanel);
    });
    s += "\"/>\n";

    // Tick marks.
    s += "<path stroke=\"#555555\" stroke-width=\"1\" fill=\"none\" d=\"";
    forTicks(f.ax, f.maxX, [&](std::uint64_t v) {
        s += 'M';
        appendCoord(s, f.px(v));
        s += ' ';
        appendWhole(s, kBottom);
        s += "v5";
    });
    forTicks(f.ay, f.maxY, [&](std::uint64_t v) {
        s += 'M';
        appendWhole(s, f.left);
        s += ' ';
        appendCoord(s, f.py(v));
        s += "h-5";
    });
    s += "\"/>\n";

    // Tick labels.
    std::size_t widest = 1;
    s += "<g font-size=\"11\" fill=\"#333333\" text-anchor=\"middle\">\n";
    forTicks(f.ax, f.maxX, [&](std::uint64_t v) {
        s += "<text x=\"";
        appendCoord(s, f.px(v));
        s += "\" y=\"";
        appendWhole(s, kBottom + 19);
        s += "\">";
        s += tickLabel(f.ax, v);
        s += "</text>\n";
    });
    s += "</g>\n<g font-size=\"11\" fill=\"#333333\" text-anchor=\"end\">\n";
    forTicks(f.ay, f.maxY, [&](std::uint64_t v) {
        const std::string label = tickLabel(f.ay, v);
        widest = std::max(widest, label.size());
        s += "<text x=\"";
        appendWhole(s, f.left - 8);
        s += "\" y=\"";
        appendCoord(s, f.py(v) + 4);
        s += "\">";
        s += label;
        s += "</text>\n";
    });
    s += "</g>\n";

    // Axis titles; the vertical one clears the widest tick label.
    s += "<g font-size=\"13\" fill=\"#222222\" text-anchor=\"middle\">\n<text x=\"";
    appendWhole(s, f.left + kPanel / 2);
    s += "\" y=\"";
    appendWhole(s, kBottom + 44);
    s += "\">";
    s += xTitle;
    const int yTitleX = f.left - 20 - static_cast<int>(static_cast<double>(widest) * kTickCharWidth);
    s += "</text>\n<text transform=\"translate(";
    appendWhole(s, yTitleX);
    s += ' ';
    appendWhole(s, kTop + kPanel / 2);
    s += ") rotate(-90)\">";
    s += yTitle;
    s += "</text>\n</g>\n";

    s += "<rect x=\"";
    appendWhole(s, f.left);
    s += "\" y=\"";
    appendWhole(s, kTop);
    s += "\" width=\"";
    appendWhole(s, kPanel);
    s += "\" height=\"";
    appendWhole(s, kPanel);
    s += "\" fill=\"none\" stroke=\"#555555\" stroke-width=\"1\"/>\n";
}

// Pixels of one class as horizontal runs, one path. Every data path has
// class="data" and a line of its own.
std::size_t writePixels(std::string& s, const std::vector<std::uint8_t>& pixels, std::uint8_t cls, int left) {
    std::size_t count = 0;
    std::string d;
    const auto at = [&](int x, int y) {
        return pixels[static_cast<std::size_t>(y) * kPlot + static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < kPlot; ++y) {
        int pen = -1;  // x where the pen stands on this row, -1 before the first run
        for (int x = 0; x < kPlot;) {
            if (at(x, y) != cls) {
                ++x;
                continue;
            }
            int end = x;
            while (end < kPlot && at(end, y) == cls) ++end;
            count += static_cast<std::size_t>(end - x);
            if (pen < 0) {
                d += 'M';
                appendWhole(d, left + kPad + x);
                d += ' ';
                appendTenths(d, (kTop + kPad + y) * 10 + 5);
            } else {
                d += 'm';
                appendWhole(d, x - pen);
                d += " 0";
            }
            d += 'h';
            appendWhole(d, end - x);
            pen = end;
            x = end;
        }
    }
    if (count == 0) return 0;
    s += "<path class=\"data\" stroke=\"";
    s += kColours[cls];
    s += "\" stroke-width=\"1.6\" fill=\"none\" d=\"";
    s += d;
    s += "\"/>\n";
    return count;
}

void writeSegments(std::string& s, const Frame& f, const std::vector<Segment>& segs, std::uint8_t cls) {
    std::string d;
    for (const Segment& g : segs) {
        if (g.cls != cls) continue;
        const std::int64_t x0 = toTenths(f.px(g.x0)), y0 = toTenths(f.py(g.y0));
        const std::int64_t x1 = toTenths(f.px(g.x1)), y1 = toTenths(f.py(g.y1));
        d += 'M';
        appendTenths(d, x0);
        d += ' ';
        appendTenths(d, y0);
        d += 'l';
        appendTenths(d, x1 - x0);
        d += ' ';
        appendTenths(d, y1 - y0);
    }
    if (d.empty()) return;
    s += "<path class=\"data\" stroke=\"";
    s += kColours[cls];
    s += "\" stroke-width=\"2\" stroke-linecap=\"round\" fill=\"none\" d=\"";
    s += d;
    s += "\"/>\n";
}

// Reverse rows are squares, the others dots: the shape tells them apart as
// well as the colour does.
void writeMarks(std::string& s, const Frame& f, const std::vector<Mark>& marks, std::uint8_t cls, double size) {
    std::string d;
    const bool square = cls == kReverseClass;
    for (const Mark& m : marks) {
        if (m.cls != cls) continue;
        d += 'M';
        appendCoord(d, f.px(m.x) - (square ? size / 2 : 0));
        d += ' ';
        appendCoord(d, f.py(m.y));
        d += 'h';
        if (square) appendCoord(d, size);
        else d += '0';
    }
    if (d.empty()) return;
    s += "<path class=\"data\" stroke=\"";
    s += kColours[cls];
    s += "\" stroke-width=\"";
    appendCoord(s, size);
    s += square ? "\" stroke-linecap=\"butt\"" : "\" stroke-linecap=\"round\"";
    s += " fill=\"none\" d=\"";
    s += d;
    s += "\"/>\n";
}

// The X of a dot plot: collinear stretches lie on the diagonal, stretches
// inverted about the origin or the terminus of replication (the usual
// inversions of bacterial chromosomes, which keep the two replichores
// balanced) on the anti-diagonal. A dashed guide line draws the anti-diagonal,
// and every inversion gets a light box, a few pixels at least, so that short
// ones show and the pattern reads at a glance.
//
// With the origins and termini of replication known, the line is the one of
// inversions symmetric about them: a position a share f of the way along one
// replichore of genome 1 lies a share f of the way along the other replichore
// of genome 2, from the same origin. That is two straight arms on the torus of
// the two circles, from (origin1, origin2) to (terminus1, terminus2), one
// running forward in genome 1 and backward in genome 2 and one the other way,
// cut where they cross the panel's edges. With both origins at position 1 and
// each terminus opposite, it is the anti-diagonal.
struct Axes {
    double length[2], origin[2], terminus[2];
};

// One arm: from (x0, y0) by (dx, dy), both coordinates taken round their
// circles of length L1 and L2 (positions 0..L), in pieces that stay inside the
// panel.
void appendArm(std::string& d, const Frame& f, const Axes& a, double dx, double dy) {
    const double x0 = a.origin[0], y0 = a.origin[1], L1 = a.length[0], L2 = a.length[1];
    std::vector<double> cuts = {0, 1};
    for (const auto& [start, step, L] : {std::tuple{x0, dx, L1}, std::tuple{y0, dy, L2}}) {
        if (step == 0) continue;
        // The multiples of L the coordinate passes on its way.
        const double from = std::min(start, start + step), to = std::max(start, start + step);
        for (double b = std::ceil(from / L) * L; b <= to; b += L) {
            const double t = (b - start) / step;
            if (t > 0 && t < 1) cuts.push_back(t);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double t0 = cuts[i], t1 = cuts[i + 1];
        if (t1 - t0 < 1e-12) continue;
        // The piece's middle says which copy of the circle it lies in.
        const double mid = (t0 + t1) / 2;
        const double kx = std::floor((x0 + mid * dx) / L1) * L1, ky = std::floor((y0 + mid * dy) / L2) * L2;
        d += 'M';
        appendCoord(d, f.pxAt(x0 + t0 * dx - kx));
        d += ' ';
        appendCoord(d, f.pyAt(y0 + t0 * dy - ky));
        d += 'L';
        appendCoord(d, f.pxAt(x0 + t1 * dx - kx));
        d += ' ';
        appendCoord(d, f.pyAt(y0 + t1 * dy - ky));
    }
}

void writeSymmetryLine(std::string& s, const Frame& f, const Axes& a) {
    // The replichores: origin forward to terminus (right), terminus forward to
    // origin (left).
    double right[2], left[2];
    for (int g = 0; g < 2; ++g) {
        right[g] = std::fmod(a.terminus[g] - a.origin[g] + a.length[g], a.length[g]);
        left[g] = a.length[g] - right[g];
    }
    std::string d;
    appendArm(d, f, a, right[0], -left[1]);
    appendArm(d, f, a, -left[0], right[1]);
    s += "<path stroke=\"#999999\" stroke-width=\"1\" stroke-dasharray=\"4 4\" fill=\"none\" d=\"";
    s += d;
    s += "\"/>\n";
}

// "ori" and "ter" on the dot plot's top edge (genome 1) and right edge
// (genome 2), a small triangle pointing at the position.
void writeReplicationMarks(std::string& s, const Frame& f, const Axes& a) {
    std::string d, t;
    const double right = f.left + kPanel;
    for (int k = 0; k < 2; ++k) {
        const char* label = k == 0 ? "ori" : "ter";
        const double x = f.pxAt(k == 0 ? a.origin[0] : a.terminus[0]);
        d += 'M';
        appendCoord(d, x - 4);
        d += ' ';
        appendWhole(d, kTop);
        d += "h8l-4 7Z";
        t += "<text x=\"";
        appendCoord(t, x);
        t += "\" y=\"";
        appendWhole(t, kTop + 17);
        t += "\" text-anchor=\"middle\">";
        t += label;
        t += "</text>\n";
        const double y = f.pyAt(k == 0 ? a.origin[1] : a.terminus[1]);
        d += 'M';
        appendCoord(d, right);
        d += ' ';
        appendCoord(d, y - 4);
        d += "v8l-7 -4Z";
        t += "<text x=\"";
        appendCoord(t, right - 10);
        t += "\" y=\"";
        appendCoord(t, y + 3.5);
        t += "\" text-anchor=\"end\">";
        t += label;
        t += "</text>\n";
    }
    s += "<g class=\"replication\" font-size=\"10\" fill=\"#444444\">\n<path d=\"";
    s += d;
    s += "\"/>\n";
    s += t;
    s += "</g>\n";
}

void writeInversions(std::string& s, const Frame& f, const std::vector<InversionBox>& boxes, const Axes* axes) {
    if (axes) {
        writeSymmetryLine(s, f, *axes);
        writeReplicationMarks(s, f, *axes);
    } else {
        s += "<path stroke=\"#999999\" stroke-width=\"1\" stroke-dasharray=\"4 4\" fill=\"none\" d=\"M";
        appendCoord(s, f.px(0));
        s += ' ';
        appendCoord(s, f.py(f.maxY));
        s += 'L';
        appendCoord(s, f.px(f.maxX));
        s += ' ';
        appendCoord(s, f.py(0));
        s += "\"/>\n";
    }
    if (boxes.empty()) return;
    constexpr double kMinBox = 7;
    std::string d;
    for (const InversionBox& b : boxes) {
        double x0 = f.px(b.x0), x1 = f.px(b.x1), y0 = f.py(b.y1), y1 = f.py(b.y0);
        if (x1 - x0 < kMinBox) {
            const double c = (x0 + x1) / 2;
            x0 = c - kMinBox / 2;
            x1 = c + kMinBox / 2;
        }
        if (y1 - y0 < kMinBox) {
            const double c = (y0 + y1) / 2;
            y0 = c - kMinBox / 2;
            y1 = c + kMinBox / 2;
        }
        d += 'M';
        appendCoord(d, x0);
        d += ' ';
        appendCoord(d, y0);
        d += 'H';
        appendCoord(d, x1);
        d += 'V';
        appendCoord(d, y1);
        d += 'H';
        appendCoord(d, x0);
        d += 'Z';
    }
    s += "<path class=\"inversions\" fill=\"";
    s += kInversionColour;
    s += "\" fill-opacity=\"0.18\" stroke=\"";
    s += kInversionColour;
    s += "\" stroke-width=\"1\" d=\"";
    s += d;
    s += "\"/>\n";
}

// Each backbone block's number beside its longest row, in its colour on a
// white halo. A label that would overlap one already placed
// moves up, then down; failing both it is left out.
void writeBlockLabels(std::string& s, const Frame& f, const std::vector<BlockSpan>& spans, bool circular) {
    struct Placed { double x, y; };
    std::vector<Placed> placed;
    std::string t;
    for (std::size_t id = 0; id < spans.size(); ++id) {
        const BlockSpan& b = spans[id];
        if (b.length == 0) continue;  // a block id with no row kept (cannot happen in a finished model)
        double x = circular ? f.px(b.c1) : (f.px(b.x0) + f.px(b.x1)) / 2;
        double y = circular ? f.py(b.c2) : (f.py(b.y0) + f.py(b.y1)) / 2;
        // Beside the line, not on it: up and to the left of a rising chain.
        x -= 9;
        y -= 7;
        const std::string label = std::to_string(id + 1);
        const double w = 7.0 * static_cast<double>(label.size()) + 2;
        bool ok = false;
        for (double dy : {0.0, -13.0, 13.0, -26.0, 26.0}) {
            const double yy = y + dy;
            const bool clash = std::any_of(placed.begin(), placed.end(), [&](const Placed& p) {
                return std::abs(p.x - x) < w && std::abs(p.y - yy) < 12;
            });
            if (!clash) {
                y = yy;
                ok = true;
                break;
            }
        }
        if (!ok) continue;
        placed.push_back({x, y});
        t += "<text x=\"";
        appendCoord(t, x);
        t += "\" y=\"";
        appendCoord(t, y + 4);
        t += "\" fill=\"";
        t += kColours[blockClass(static_cast<std::uint32_t>(id))];
        t += "\">";
        t += label;
        t += "</text>\n";
    }
    if (t.empty()) return;
    s += "<g class=\"labels\" font-size=\"11\" font-weight=\"bold\" text-anchor=\"middle\" stroke=\"#ffffff\" "
         "stroke-width=\"3\" paint-order=\"stroke\" stroke-linejoin=\"round\">\n";
    s += t;
    s += "</g>\n";
}

}  // namespace

PanelPixels writePanels(std::string& s, const Model& model, const Replication* rep) {
    Frame dot;
    dot.left = kLeft1;
    dot.maxX = std::max<std::uint64_t>(model.maxGenome1(), 1);
    dot.maxY = std::max<std::uint64_t>(model.maxGenome2(), 1);
    Axes axes{};
    if (rep) {
        // The axes run to the genomes' lengths, so that the circles close where
        // the panel ends.
        std::uint64_t* max[2] = {&dot.maxX, &dot.maxY};
        for (int g = 0; g < 2; ++g) {
            if (rep->length[g] > 0) *max[g] = std::max(*max[g], static_cast<std::uint64_t>(rep->length[g]));
            const double L = static_cast<double>(*max[g]);
            axes.length[g] = L;
            axes.origin[g] = std::fmod(static_cast<double>(rep->origin[g]), L);
            axes.terminus[g] = rep->terminus[g] > 0 ? std::fmod(static_cast<double>(rep->terminus[g]), L)
                                                    : std::fmod(axes.origin[g] + L / 2, L);
        }
    }
    dot.ax = genomeAxis(dot.maxX);
    dot.ay = genomeAxis(dot.maxY);
    Frame ord;
    ord.left = kLeft2;
    ord.maxX = std::max<std::uint64_t>(model.maxCircular1(), 1);
    ord.maxY = std::max<std::uint64_t>(model.maxCircular2(), 1);
    ord.ax = countAxis(ord.maxX);
    ord.ay = countAxis(ord.maxY);

    writeAxes(s, dot, "Synteny dot plot", "forward rows rise, reverse rows fall",
              axisTitle("position in genome 1", dot.ax), axisTitle("position in genome 2", dot.ay));
    writeAxes(s, ord, "Circular orders", "the backbone is the chain along the diagonal",
              axisTitle("circular number in genome 1", ord.ax), axisTitle("circular number in genome 2", ord.ay));

    if (model.figures().rows == 0) {
        for (int left : {kLeft1, kLeft2}) {
            s += "<text x=\"";
            appendWhole(s, left + kPanel / 2);
            s += "\" y=\"";
            appendWhole(s, kTop + kPanel / 2);
            s += "\" font-size=\"14\" fill=\"#888888\" text-anchor=\"middle\">no rows</text>\n";
        }
    }

    if (model.figures().rows != 0) writeInversions(s, dot, model.inversions(), rep ? &axes : nullptr);

    PanelPixels drawn;
    const SegmentLayer& dots = model.dotPlot();
    const MarkLayer& orders = model.orders();
    const std::vector<std::uint8_t> dp = toPixels(dots.grid(), dot.maxX, dot.maxY, kPlot, kPlot);
    const std::vector<std::uint8_t> op =
        orders.reduced() ? toPixels(orders.grid(), ord.maxX, ord.maxY, kPlot, kPlot) : std::vector<std::uint8_t>();
    const std::size_t marks = orders.marks().size();
    const double markSize = marks <= 100 ? 8 : marks <= 1000 ? 6 : marks <= 5000 ? 4 : 3;
    for (std::uint8_t cls : kDrawOrder) {
        drawn.dotPlot += writePixels(s, dp, cls, kLeft1);
        writeSegments(s, dot, dots.segments(), cls);
        if (orders.reduced()) drawn.orders += writePixels(s, op, cls, kLeft2);
        else writeMarks(s, ord, orders.marks(), cls, markSize);
    }
    writeBlockLabels(s, dot, model.blockSpans(), false);
    writeBlockLabels(s, ord, model.blockSpans(), true);
    return drawn;
}

}  // namespace spine::plot
