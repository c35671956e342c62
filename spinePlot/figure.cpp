#include "figure.hpp"

#include <algorithm>

#include "svgtext.hpp"

namespace spine::plot {

namespace {

// Layout, in pixels. The two plot areas are squares side by side; the space
// between them holds the tick labels and axis title of the right panel.
constexpr int kPanel = static_cast<int>(kPanelSize);
// Data stay this far inside the frame, so marks at the largest value are whole.
constexpr int kPad = 8;
constexpr int kPlot = kPanel - 2 * kPad;
constexpr int kMargin = 24;
constexpr int kLeft1 = 100;
constexpr int kLeft2 = kLeft1 + kPanel + 150;
constexpr int kWidth = kLeft2 + kPanel + 40;
constexpr int kTop = 112;
constexpr int kBottom = kTop + kPanel;
constexpr int kLegendTop = kBottom + 70;
constexpr int kLegendLine = 22;
// Rough width of a character of the 12 px legend text, to lay out its items.
constexpr double kCharWidth = 6.8;
// The room the 13.5 px figures line has on one line.
constexpr double kFigureSize = 13.5;
constexpr int kFigureRoom = kWidth - 2 * kMargin;
// Between the figures of the title line.
constexpr std::string_view kFigureSeparator = " \xc2\xb7 ";

// Paul Tol's "bright" qualitative scheme, made to stay distinct for readers
// with any common colour-vision deficiency. Its red marks reverse rows and its
// grey the rows off the backbone; the other five take turns for the backbone
// blocks, in the order the blocks first appear along genome 1, so that
// neighbouring blocks of the chain differ.
constexpr std::string_view kColours[kClasses] = {
    "#ffffff",  // nothing
    "#bbbbbb",  // HOM: muted grey
    "#ee6677",  // RC: red
    "#4477aa", "#ccbb44", "#228833", "#aa3377", "#66ccee",
};

// Backbone rows on top: they are what the picture is about.
constexpr std::uint8_t kDrawOrder[kClasses - 1] = {kHomClass, kReverseClass, 3, 4, 5, 6, 7};

// Rough width in pixels of a text in DejaVu Sans (or a font like it) of the
// given size: digits are wider than the average letter, spaces narrower.
double textWidth(std::string_view text, double size) {
    double em = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xc0) == 0x80) continue;  // inside a UTF-8 character
        em += (c >= '0' && c <= '9') ? 0.64 : c == ' ' ? 0.32 : 0.56;
    }
    return em * size;
}

std::string_view plural(std::uint64_t n, std::string_view one, std::string_view many) { return n == 1 ? one : many; }

void putNum(std::string& s, double v) { appendTenths(s, toTenths(v)); }

void putInt(std::string& s, std::int64_t v) { appendTenths(s, v * 10); }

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
    putInt(s, f.left);
    s += "\" y=\"";
    putInt(s, kTop - 14);
    s += "\" font-size=\"15\" font-weight=\"bold\" fill=\"#222222\">";
    s += panelTitle;
    s += "</text>\n<text x=\"";
    putInt(s, f.left + kPanel);
    s += "\" y=\"";
    putInt(s, kTop - 14);
    s += "\" font-size=\"12\" fill=\"#555555\" text-anchor=\"end\">";
    s += caption;
    s += "</text>\n";

    // Light grid lines at the ticks, under everything.
    s += "<path stroke=\"#e6e6e6\" stroke-width=\"1\" fill=\"none\" d=\"";
    forTicks(f.ax, f.maxX, [&](std::uint64_t v) {
        s += 'M';
        putNum(s, f.px(v));
        s += ' ';
        putInt(s, kTop);
        s += 'V';
        putInt(s, kBottom);
    });
    forTicks(f.ay, f.maxY, [&](std::uint64_t v) {
        s += 'M';
        putInt(s, f.left);
        s += ' ';
        putNum(s, f.py(v));
        s += 'H';
        putInt(s, f.left + kPanel);
    });
    s += "\"/>\n";

    // Tick marks.
    s += "<path stroke=\"#555555\" stroke-width=\"1\" fill=\"none\" d=\"";
    forTicks(f.ax, f.maxX, [&](std::uint64_t v) {
        s += 'M';
        putNum(s, f.px(v));
        s += ' ';
        putInt(s, kBottom);
        s += "v5";
    });
    forTicks(f.ay, f.maxY, [&](std::uint64_t v) {
        s += 'M';
        putInt(s, f.left);
        s += ' ';
        putNum(s, f.py(v));
        s += "h-5";
    });
    s += "\"/>\n";

    // Tick labels.
    std::size_t widest = 1;
    s += "<g font-size=\"11\" fill=\"#333333\" text-anchor=\"middle\">\n";
    forTicks(f.ax, f.maxX, [&](std::uint64_t v) {
        s += "<text x=\"";
        putNum(s, f.px(v));
        s += "\" y=\"";
        putInt(s, kBottom + 19);
        s += "\">";
        s += tickLabel(f.ax, v);
        s += "</text>\n";
    });
    s += "</g>\n<g font-size=\"11\" fill=\"#333333\" text-anchor=\"end\">\n";
    forTicks(f.ay, f.maxY, [&](std::uint64_t v) {
        const std::string label = tickLabel(f.ay, v);
        widest = std::max(widest, label.size());
        s += "<text x=\"";
        putInt(s, f.left - 8);
        s += "\" y=\"";
        putNum(s, f.py(v) + 4);
        s += "\">";
        s += label;
        s += "</text>\n";
    });
    s += "</g>\n";

    // Axis titles; the vertical one clears the widest tick label.
    s += "<g font-size=\"13\" fill=\"#222222\" text-anchor=\"middle\">\n<text x=\"";
    putInt(s, f.left + kPanel / 2);
    s += "\" y=\"";
    putInt(s, kBottom + 44);
    s += "\">";
    s += xTitle;
    const int yTitleX = f.left - 20 - static_cast<int>(static_cast<double>(widest) * 6.5);
    s += "</text>\n<text transform=\"translate(";
    putInt(s, yTitleX);
    s += ' ';
    putInt(s, kTop + kPanel / 2);
    s += ") rotate(-90)\">";
    s += yTitle;
    s += "</text>\n</g>\n";

    s += "<rect x=\"";
    putInt(s, f.left);
    s += "\" y=\"";
    putInt(s, kTop);
    s += "\" width=\"";
    putInt(s, kPanel);
    s += "\" height=\"";
    putInt(s, kPanel);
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
                putInt(d, left + kPad + x);
                d += ' ';
                appendTenths(d, (kTop + kPad + y) * 10 + 5);
            } else {
                d += 'm';
                putInt(d, x - pen);
                d += " 0";
            }
            d += 'h';
            putInt(d, end - x);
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
        putNum(d, f.px(m.x) - (square ? size / 2 : 0));
        d += ' ';
        putNum(d, f.py(m.y));
        d += 'h';
        if (square) putNum(d, size);
        else d += '0';
    }
    if (d.empty()) return;
    s += "<path class=\"data\" stroke=\"";
    s += kColours[cls];
    s += "\" stroke-width=\"";
    putNum(s, size);
    s += square ? "\" stroke-linecap=\"butt\"" : "\" stroke-linecap=\"round\"";
    s += " fill=\"none\" d=\"";
    s += d;
    s += "\"/>\n";
}

// A legend sample: a short line as in the dot plot and a mark as in the orders.
void writeSwatch(std::string& s, int x, int y, std::uint8_t cls) {
    const bool reverse = cls == kReverseClass;
    s += "<path stroke=\"";
    s += kColours[cls];
    s += "\" stroke-width=\"2\" stroke-linecap=\"round\" fill=\"none\" d=\"M";
    putInt(s, x);
    s += ' ';
    putInt(s, reverse ? y - 9 : y);
    s += 'l';
    s += reverse ? "14 10" : "14 -10";
    s += "\"/>\n<path stroke=\"";
    s += kColours[cls];
    if (reverse) {
        s += "\" stroke-width=\"7\" fill=\"none\" d=\"M";
        putNum(s, x + 20.5);
        s += ' ';
        putInt(s, y - 4);
        s += "h7\"/>\n";
    } else {
        s += "\" stroke-width=\"7\" stroke-linecap=\"round\" fill=\"none\" d=\"M";
        putInt(s, x + 24);
        s += ' ';
        putInt(s, y - 4);
        s += "h0\"/>\n";
    }
}

// Legend items laid out left to right, wrapping at the right margin.
class LegendFlow {
public:
    explicit LegendFlow(std::string& s) : s_(s) {}

    // An item of a swatch (cls != kNothing) and a text already escaped, chars
    // characters long.
    void item(std::uint8_t cls, std::string_view escaped, std::size_t chars, bool bold = false) {
        const int swatch = cls == kNothing ? 0 : 34;
        const int width = swatch + static_cast<int>(static_cast<double>(chars) * kCharWidth) + 22;
        if (x_ > kMargin && x_ + width > kWidth - kMargin) newLine();
        if (cls != kNothing) writeSwatch(s_, x_, y_, cls);
        s_ += "<text x=\"";
        putInt(s_, x_ + swatch);
        s_ += "\" y=\"";
        putInt(s_, y_);
        s_ += bold ? "\" font-weight=\"bold\">" : "\">";
        s_ += escaped;
        s_ += "</text>\n";
        x_ += width;
    }
    void newLine() {
        x_ = kMargin;
        y_ += kLegendLine;
    }
    int bottom() const noexcept { return y_; }

private:
    std::string& s_;
    int x_ = kMargin;
    int y_ = kLegendTop;
};

}  // namespace

std::string_view classColour(std::uint8_t cls) noexcept { return cls < kClasses ? kColours[cls] : kColours[0]; }

Figure::Figure()
    : dots_(2 * kPlot, 2 * kPlot, kExactSegments), orders_(2 * kPlot, 2 * kPlot, kExactMarks) {}

std::uint8_t Figure::classOf(std::string_view label, bool& backbone, bool& tooMany) {
    backbone = false;
    if (label == "HOM") return kHomClass;
    if (label == "RC") return kReverseClass;
    backbone = true;
    // The rows of one backbone block are consecutive: most rows need no lookup.
    if (!(haveLast_ && lastBlock_ != TextInterner::kNone && label == lastLabel_)) {
        if (blocks_.size() >= TextInterner::kNone - 1 && blocks_.find(label) == TextInterner::kNone) {
            tooMany = true;
            return kNothing;
        }
        lastBlock_ = blocks_.intern(label);
        sum_.backboneBlocks = blocks_.size();
    }
    return static_cast<std::uint8_t>(kBackboneClass0 + lastBlock_ % kBackboneColours);
}

bool Figure::add(const Row& row) {
    bool backbone = false, tooMany = false;
    const std::uint8_t cls = classOf(row.label, backbone, tooMany);
    if (tooMany) return false;
    if (!backbone) lastBlock_ = TextInterner::kNone;

    ++sum_.rows;
    if (row.reverse) runs_.reverseRow();
    else if (runs_.startsBlock(row.ordinal)) ++sum_.collinearBlocks;
    if (cls == kReverseClass) ++sum_.reverseRows;
    const std::uint64_t len = rowLength(row);
    sum_.alignedBp = saturatingAdd(sum_.alignedBp, len);
    if (backbone) sum_.backboneBp = saturatingAdd(sum_.backboneBp, len);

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
    seg.continues = haveLast_ && row.reverse == lastReverse_ && row.label == lastLabel_;
    dots_.add(seg);
    orders_.add(Mark{row.circ1, row.circ2, cls});

    if (!haveLast_ || row.label != lastLabel_) lastLabel_.assign(row.label);
    lastReverse_ = row.reverse;
    haveLast_ = true;
    return true;
}

std::string Figure::figuresLine() const {
    std::string counts, cover;
    figures(counts, cover);
    counts += kFigureSeparator;
    counts += cover;
    return counts;
}

void Figure::figures(std::string& counts, std::string& cover) const {
    const auto count = [&](std::uint64_t n, std::string_view one, std::string_view many) {
        appendGrouped(counts, n);
        counts += ' ';
        counts += plural(n, one, many);
    };
    count(sum_.rows, "row", "rows");
    counts += kFigureSeparator;
    count(sum_.collinearBlocks, "collinear block", "collinear blocks");
    counts += kFigureSeparator;
    count(sum_.backboneBlocks, "backbone block", "backbone blocks");
    counts += kFigureSeparator;
    count(sum_.reverseRows, "reverse row", "reverse rows");
    if (sum_.alignedBp == 0) {
        cover += "no aligned length";
        return;
    }
    cover += "backbone rows cover ";
    appendGrouped(cover, sum_.backboneBp);
    cover += " bp of genome 1, ";
    const double share = static_cast<double>(sum_.backboneBp) / static_cast<double>(sum_.alignedBp);
    appendTenths(cover, std::min<std::int64_t>(toTenths(share * 100), 1000));
    cover += "% of the ";
    appendGrouped(cover, sum_.alignedBp);
    cover += " bp aligned";
}

void Figure::write(Output& out, std::string_view name) {
    dots_.finish();
    std::string s;
    s.reserve(std::size_t{1} << 16);

    // The legend decides the height, so it is laid out first.
    std::string legend;
    LegendFlow flow(legend);
    {
        std::string t = "Backbone blocks";
        flow.item(kNothing, t, t.size(), true);
        const std::uint32_t named = std::min<std::uint32_t>(blocks_.size(), kLegendBlocks);
        for (std::uint32_t id = 0; id < named; ++id) {
            t.clear();
            const std::string_view label = blocks_.text(id);
            const std::size_t chars = label.empty() ? (t += "(empty name)", t.size()) : appendXmlText(t, label, 28);
            flow.item(static_cast<std::uint8_t>(kBackboneClass0 + id % kBackboneColours), t, chars);
        }
        if (blocks_.size() == 0) {
            t = "none";
            flow.item(kNothing, t, t.size());
        } else if (blocks_.size() > named) {
            t = "and ";
            appendGrouped(t, blocks_.size() - named);
            t += " more (colours repeat)";
            flow.item(kNothing, t, t.size());
        }
        flow.newLine();
        t = "Other rows";
        flow.item(kNothing, t, t.size(), true);
        t = "HOM: forward, off the backbone";
        flow.item(kHomClass, t, t.size());
        t = "RC: reverse (falls in the dot plot, square in the orders)";
        flow.item(kReverseClass, t, t.size());
    }

    Frame dot;
    dot.left = kLeft1;
    dot.maxX = std::max<std::uint64_t>(maxX_, 1);
    dot.maxY = std::max<std::uint64_t>(maxY_, 1);
    dot.ax = genomeAxis(dot.maxX);
    dot.ay = genomeAxis(dot.maxY);
    Frame ord;
    ord.left = kLeft2;
    ord.maxX = std::max<std::uint64_t>(maxC1_, 1);
    ord.maxY = std::max<std::uint64_t>(maxC2_, 1);
    ord.ax = countAxis(ord.maxX);
    ord.ay = countAxis(ord.maxY);

    std::string panels;
    writeAxes(panels, dot, "Synteny dot plot", "forward rows rise, reverse rows fall",
              axisTitle("position in genome 1", dot.ax), axisTitle("position in genome 2", dot.ay));
    writeAxes(panels, ord, "Circular orders", "the backbone is the chain along the diagonal",
              axisTitle("circular number in genome 1", ord.ax), axisTitle("circular number in genome 2", ord.ay));

    if (sum_.rows == 0) {
        for (int left : {kLeft1, kLeft2}) {
            panels += "<text x=\"";
            putInt(panels, left + kPanel / 2);
            panels += "\" y=\"";
            putInt(panels, kTop + kPanel / 2);
            panels += "\" font-size=\"14\" fill=\"#888888\" text-anchor=\"middle\">no rows</text>\n";
        }
    }

    std::size_t dotPixels = 0, orderPixels = 0;
    const std::vector<std::uint8_t> dp = toPixels(dots_.grid(), dot.maxX, dot.maxY, kPlot, kPlot);
    const std::vector<std::uint8_t> op =
        orders_.reduced() ? toPixels(orders_.grid(), ord.maxX, ord.maxY, kPlot, kPlot) : std::vector<std::uint8_t>();
    const std::size_t marks = orders_.marks().size();
    const double markSize = marks <= 100 ? 8 : marks <= 1000 ? 6 : marks <= 5000 ? 4 : 3;
    for (std::uint8_t cls : kDrawOrder) {
        dotPixels += writePixels(panels, dp, cls, kLeft1);
        writeSegments(panels, dot, dots_.segments(), cls);
        if (orders_.reduced()) orderPixels += writePixels(panels, op, cls, kLeft2);
        else writeMarks(panels, ord, orders_.marks(), cls, markSize);
    }

    if (dots_.reduced() || orders_.reduced()) {
        flow.newLine();
        std::string t =
            "Large input, reduced to stay small: consecutive rows of a collinear block are joined into one line, "
            "and what is smaller than a pixel is merged into pixels.";
        flow.item(kNothing, t, t.size());
        flow.newLine();
        t.clear();
        if (dots_.reduced()) {
            t += "Dot plot: ";
            appendGrouped(t, sum_.rows);
            t += plural(sum_.rows, " row", " rows");
            t += " drawn as ";
            appendGrouped(t, dots_.segments().size());
            t += plural(dots_.segments().size(), " line and ", " lines and ");
            appendGrouped(t, dotPixels);
            t += plural(dotPixels, " pixel.", " pixels.");
        }
        if (orders_.reduced()) {
            if (!t.empty()) t += ' ';
            t += "Circular orders: ";
            appendGrouped(t, sum_.rows);
            t += plural(sum_.rows, " mark", " marks");
            t += " merged into ";
            appendGrouped(t, orderPixels);
            t += plural(orderPixels, " pixel.", " pixels.");
        }
        flow.item(kNothing, t, t.size());
    }
    std::string counts, cover;
    figures(counts, cover);
    const bool wrap = textWidth(counts, kFigureSize) + textWidth(kFigureSeparator, kFigureSize) +
                          textWidth(cover, kFigureSize) > kFigureRoom;
    const int height = flow.bottom() + 22 + (wrap ? 20 : 0);

    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    putInt(s, kWidth);
    s += "\" height=\"";
    putInt(s, height);
    s += "\" viewBox=\"0 0 ";
    putInt(s, kWidth);
    s += ' ';
    putInt(s, height);
    s += "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n<title>";
    appendXmlText(s, name);
    s += ": synteny dot plot and circular orders</title>\n<rect width=\"";
    putInt(s, kWidth);
    s += "\" height=\"";
    putInt(s, height);
    s += "\" fill=\"#ffffff\"/>\n<text x=\"";
    putInt(s, kMargin);
    s += "\" y=\"34\" font-size=\"18\" font-weight=\"bold\" fill=\"#222222\">";
    appendXmlText(s, name, 100);
    s += "</text>\n<text x=\"";
    putInt(s, kMargin);
    s += "\" y=\"60\" font-size=\"13.5\" fill=\"#333333\">";
    s += counts;
    if (wrap) {
        s += "</text>\n<text x=\"";
        putInt(s, kMargin);
        s += "\" y=\"80\" font-size=\"13.5\" fill=\"#333333\">";
    } else {
        s += kFigureSeparator;
    }
    s += cover;
    s += "</text>\n";
    // A second figures line moves everything below it down.
    s += wrap ? "<g transform=\"translate(0 20)\">\n" : "<g>\n";
    out.put(s);
    out.put(panels);
    out.put("<g font-size=\"12\" fill=\"#222222\">\n");
    out.put(legend);
    out.put("</g>\n</g>\n</svg>\n");
}

}  // namespace spine::plot
