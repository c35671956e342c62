#include "panels.hpp"

#include <algorithm>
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

}  // namespace

PanelPixels writePanels(std::string& s, const Model& model) {
    Frame dot;
    dot.left = kLeft1;
    dot.maxX = std::max<std::uint64_t>(model.maxGenome1(), 1);
    dot.maxY = std::max<std::uint64_t>(model.maxGenome2(), 1);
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

    if (model.summary().rows == 0) {
        for (int left : {kLeft1, kLeft2}) {
            s += "<text x=\"";
            appendWhole(s, left + kPanel / 2);
            s += "\" y=\"";
            appendWhole(s, kTop + kPanel / 2);
            s += "\" font-size=\"14\" fill=\"#888888\" text-anchor=\"middle\">no rows</text>\n";
        }
    }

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
    return drawn;
}

}  // namespace spine::plot
