/*
 * Builds the SVG picture of one finished model: title, figures line, optional note, panels and
 * legend. Control enters at writeFigure, which first renders the panels and the legend into
 * strings of their own, because the legend quotes the pixel counts the panels return and its last
 * baseline sets the height in the SVG header. Only then is the header composed and everything put
 * out in document order. The legend's items pass through a small flow layout that tracks the
 * current position and wraps at the right margin. The wording of the figures is shared between the
 * picture and the plain-text line.
 */
#include "figure.hpp"

#include <algorithm>
#include <string>

#include "panels.hpp"
#include "style.hpp"
#include "svgtext.hpp"

namespace spine::plot {

namespace {

// Not a row class: the legend's sample of an inversion box.
constexpr std::uint8_t kInversionClass = 0xff;

// Baseline of the first legend line, before the shift that writeFigure applies to everything below
// the figures.
constexpr int kLegendTop = kBottom + 70;
constexpr int kLegendLine = 22;
// The room the 13.5 px figures line has on one line.
constexpr double kFigureSize = 13.5;
// Width between the two margins; a figures line estimated to be wider than this is split in two.
constexpr int kFigureRoom = kWidth - 2 * kMargin;
// Between the figures of the title line.
constexpr std::string_view kFigureSeparator = " \xc2\xb7 ";

// Zero takes the plural, as in "0 rows". The result is a view of one of the arguments, so callers
// pass literals or other text that outlives its use.
std::string_view plural(std::uint64_t n, std::string_view one, std::string_view many) { return n == 1 ? one : many; }

// A legend sample: a short line as in the dot plot and a mark as in the orders.
void writeSwatch(std::string& s, int x, int y, std::uint8_t cls) {
    // This has to come before kColours is indexed, since the inversion value is not a row class
    // and has no entry of its own to look up.
    if (cls == kInversionClass) {
        s += "<rect x=\"";
        appendWhole(s, x);
        s += "\" y=\"";
        // y is the text baseline, so the 12 px box runs from 11 above it to 1 below and sits level
        // with the words beside it.
        appendWhole(s, y - 11);
        s += "\" width=\"28\" height=\"12\" fill=\"";
        s += kInversionColour;
        s += "\" fill-opacity=\"0.18\" stroke=\"";
        s += kInversionColour;
        s += "\" stroke-width=\"1\"/>\n";
        return;
    }
    // SVG y grows downwards. A forward sample starts on the baseline and rises 10 px; a reverse
    // one starts 9 px above it and falls 10, ending 1 px below.
    const bool reverse = cls == kReverseClass;
    s += "<path stroke=\"";
    s += kColours[cls];
    s += "\" stroke-width=\"2\" stroke-linecap=\"round\" fill=\"none\" d=\"M";
    appendWhole(s, x);
    s += ' ';
    appendWhole(s, reverse ? y - 9 : y);
    s += 'l';
    s += reverse ? "14 10" : "14 -10";
    s += "\"/>\n<path stroke=\"";
    s += kColours[cls];
    if (reverse) {
        s += "\" stroke-width=\"7\" fill=\"none\" d=\"M";
        // A 7 px stroke drawn 7 px long gives a square. Starting at x + 20.5 it ends at x + 27.5,
        // so its centre is x + 24, the same as that of the round mark.
        appendCoord(s, x + 20.5);
        s += ' ';
        appendWhole(s, y - 4);
        s += "h7\"/>\n";
    } else {
        s += "\" stroke-width=\"7\" stroke-linecap=\"round\" fill=\"none\" d=\"M";
        appendWhole(s, x + 24);
        s += ' ';
        appendWhole(s, y - 4);
        // A path of zero length still paints its round caps, which gives a dot as wide as the
        // stroke. Without the round linecap set above nothing would show.
        s += "h0\"/>\n";
    }
}

// Legend items laid out left to right, wrapping at the right margin.
class LegendFlow {
public:
    // The flow keeps a reference and appends to the caller's string, which must outlive it.
    explicit LegendFlow(std::string& s) : s_(s) {}

    // An item of a swatch (cls != kNothing) and a text already escaped, chars
    // characters long.
    void item(std::uint8_t cls, std::string_view escaped, std::size_t chars, bool bold = false) {
        const int swatch = cls == kNothing ? 0 : 34;
        // The width is an estimate from the character count, not from escaped.size(): an ampersand
        // is one drawn character but takes five bytes once escaped. The 22 px are the gap to the
        // next item.
        const int width = swatch + static_cast<int>(static_cast<double>(chars) * kLegendCharWidth) + 22;
        // An item already at the left margin is never wrapped, so one wider than the whole line
        // overflows it instead of leaving an empty line above.
        if (x_ > kMargin && x_ + width > kWidth - kMargin) newLine();
        if (cls != kNothing) writeSwatch(s_, x_, y_, cls);
        s_ += "<text x=\"";
        appendWhole(s_, x_ + swatch);
        s_ += "\" y=\"";
        appendWhole(s_, y_);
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

// The legend: the backbone blocks by colour, the other row classes, and for a
// large input how it was reduced. Returns the baseline of its last line, which
// decides the height of the picture.
int writeLegend(std::string& s, const Model& model, const PanelPixels& drawn, const Replication* rep) {
    const ListingFigures& sum = model.figures();
    const TextInterner& blocks = model.backboneBlocks();
    const SegmentLayer& dots = model.dotPlot();
    const MarkLayer& orders = model.orders();
    LegendFlow flow(s);
    {
        std::string t = "Backbone blocks";
        flow.item(kNothing, t, t.size(), true);
        const std::uint32_t named = std::min<std::uint32_t>(blocks.size(), kLegendBlocks);
        for (std::uint32_t id = 0; id < named; ++id) {
            // The number that labels the block in the panels, then its name.
            t = std::to_string(id + 1) + " ";
            const std::string_view label = blocks.text(id);
            const std::size_t chars =
                t.size() + (label.empty() ? (t += "(empty name)", 12) : appendXmlText(t, label, 28));
            flow.item(blockClass(id), t, chars);
        }
        if (blocks.size() == 0) {
            t = "none";
            flow.item(kNothing, t, t.size());
        } else if (blocks.size() > named) {
            // With 15 blocks, 12 are named and this item starts "and 3 more".
            t = "and ";
            appendGrouped(t, blocks.size() - named);
            t += " more (colours repeat";
            t += blocks.size() > kLabelledBlocks ? "; numbered up to " + std::to_string(kLabelledBlocks) + ")" : ")";
            flow.item(kNothing, t, t.size());
        }
        flow.newLine();
        t = "Other rows";
        flow.item(kNothing, t, t.size(), true);
        t = "HOM: forward, off the backbone";
        flow.item(kHomClass, t, t.size());
        t = "RC: reverse (falls in the dot plot, square in the orders)";
        flow.item(kReverseClass, t, t.size());
        if (sum.inversions > 0) {
            flow.newLine();
            t = "Inversions";
            flow.item(kNothing, t, t.size(), true);
            t.clear();
            appendGrouped(t, sum.inversions);
            t += plural(sum.inversions, " run", " runs");
            t += " of reverse rows in falling genome-2 order, boxed";
            // The boxes stop at a fixed number while the count above covers all the runs, so the
            // text says when only the first ones are boxed.
            if (model.boxedRuns() > kBoxedInversions) {
                t += " (the first ";
                appendGrouped(t, kBoxedInversions);
                t += ')';
            }
            // Said only without replication positions; with them the dashed line is a different
            // one, explained under "Replication" below.
            if (!rep) t += "; dashed: the anti-diagonal, where inversions about the origin or terminus lie";
            flow.item(kInversionClass, t, t.size());
        }
        if (rep && sum.rows > 0) {
            flow.newLine();
            t = "Replication";
            flow.item(kNothing, t, t.size(), true);
            t = "ori, ter: origin and terminus of genome 1 (top) and genome 2 (right edge); dashed: the line "
                "through them where inversions about the origin or terminus lie";
            flow.item(kNothing, t, t.size());
            t.clear();
            for (int g = 0; g < 2; ++g) {
                // Both genomes go into one sentence, for example "Origin of genome 1 estimated, of
                // genome 2 at position 1 (not estimated)".
                t += g == 0 ? "Origin of genome 1 " : ", of genome 2 ";
                t += rep->source[g] == OriginSource::Estimated ? "estimated" : "at position 1 (not estimated)";
            }
            flow.item(kNothing, t, t.size());
        }
    }

    // The two layers reduce independently, so the general remark appears if either did, and each
    // sentence after it only for the layer concerned.
    if (dots.reduced() || orders.reduced()) {
        flow.newLine();
        std::string t =
            "Large input, reduced to stay small: consecutive rows of a collinear block are joined into one line, "
            "and what is smaller than a pixel is merged into pixels.";
        flow.item(kNothing, t, t.size());
        flow.newLine();
        t.clear();
        if (dots.reduced()) {
            t += "Dot plot: ";
            appendGrouped(t, sum.rows);
            t += plural(sum.rows, " row", " rows");
            t += " drawn as ";
            // The lines are those the layer still holds, while the pixels were counted when the
            // panels were written, so writePanels must have run first.
            appendGrouped(t, dots.segments().size());
            t += plural(dots.segments().size(), " line and ", " lines and ");
            appendGrouped(t, drawn.dotPlot);
            t += plural(drawn.dotPlot, " pixel.", " pixels.");
        }
        if (orders.reduced()) {
            if (!t.empty()) t += ' ';
            t += "Circular orders: ";
            appendGrouped(t, sum.rows);
            t += plural(sum.rows, " mark", " marks");
            t += " merged into ";
            appendGrouped(t, drawn.orders);
            t += plural(drawn.orders, " pixel.", " pixels.");
        }
        flow.item(kNothing, t, t.size());
    }
    return flow.bottom();
}

}  // namespace

// Gives the same text as the picture's figures when they fit on one line.
std::string figuresLine(const ListingFigures& sum) {
    std::string counts, cover;
    figures(sum, counts, cover);
    counts += kFigureSeparator;
    counts += cover;
    return counts;
}

// Appends to both strings without clearing them, so callers start with empty ones.
void figures(const ListingFigures& sum, std::string& counts, std::string& cover) {
    const auto count = [&](std::uint64_t n, std::string_view one, std::string_view many) {
        appendGrouped(counts, n);
        counts += ' ';
        counts += plural(n, one, many);
    };
    count(sum.rows, "row", "rows");
    counts += kFigureSeparator;
    count(sum.collinearBlocks, "collinear block", "collinear blocks");
    counts += kFigureSeparator;
    count(sum.backboneBlocks, "backbone block", "backbone blocks");
    counts += kFigureSeparator;
    count(sum.rcRows, "reverse row", "reverse rows");
    // With no aligned length there is nothing to take a percentage of, so words replace the share.
    // The counts are already complete here.
    if (sum.alignedBp[0] == 0) {
        cover += "no aligned length";
        return;
    }
    cover += "backbone rows cover ";
    appendGrouped(cover, sum.backboneBp[0]);
    cover += " bp of genome 1, ";
    appendPercent(cover, sum.backboneBp[0], sum.alignedBp[0]);
    cover += "% of the ";
    appendGrouped(cover, sum.alignedBp[0]);
    cover += " bp aligned";
}

void writeFigure(Output& out, const Model& model, std::string_view name, std::string_view note,
                 const Replication* rep) {
    std::string panels;
    const PanelPixels drawn = writePanels(panels, model, rep);
    // The legend decides the height, so it is laid out before the header.
    std::string legend;
    const int legendBottom = writeLegend(legend, model, drawn, rep);

    std::string counts, cover;
    figures(model.figures(), counts, cover);
    // The size passed here must match the font-size written for these lines further down, or the
    // choice to wrap is made for the wrong width.
    const bool wrap = textWidth(counts, kFigureSize) + textWidth(kFigureSeparator, kFigureSize) +
                          textWidth(cover, kFigureSize) > kFigureRoom;
    // With both a wrapped line and a note this is 40, with one of them 20, with neither 0.
    const int below = (wrap ? 20 : 0) + (note.empty() ? 0 : 20);  // lines under the first figures line
    // The legend's baseline is measured before the shift, so the shift is added here; otherwise
    // the last legend lines would be cut off.
    const int height = legendBottom + 22 + below;

    std::string s;
    s.reserve(std::size_t{1} << 16);

    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    appendWhole(s, kWidth);
    s += "\" height=\"";
    appendWhole(s, height);
    s += "\" viewBox=\"0 0 ";
    appendWhole(s, kWidth);
    s += ' ';
    appendWhole(s, height);
    s += "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n<title>";
    appendXmlText(s, name);
    s += ": synteny dot plot and circular orders</title>\n<rect width=\"";
    appendWhole(s, kWidth);
    s += "\" height=\"";
    appendWhole(s, height);
    s += "\" fill=\"#ffffff\"/>\n<text x=\"";
    appendWhole(s, kMargin);
    s += "\" y=\"34\" font-size=\"18\" font-weight=\"bold\" fill=\"#222222\">";
    appendXmlText(s, name, 100);
    s += "</text>\n<text x=\"";
    appendWhole(s, kMargin);
    s += "\" y=\"60\" font-size=\"13.5\" fill=\"#333333\">";
    // Goes in unescaped, as does cover: both consist of fixed words and numbers, while name and
    // note come from outside and go through appendXmlText.
    s += counts;
    // The text element is still open here. Wrapping closes it and opens another 20 px lower;
    // otherwise cover continues on the same line after a separator.
    if (wrap) {
        s += "</text>\n<text x=\"";
        appendWhole(s, kMargin);
        s += "\" y=\"80\" font-size=\"13.5\" fill=\"#333333\">";
    } else {
        s += kFigureSeparator;
    }
    s += cover;
    s += "</text>\n";
    if (!note.empty()) {
        s += "<text x=\"";
        appendWhole(s, kMargin);
        s += "\" y=\"";
        // The note takes the first free line: 80, or 100 when cover already occupies 80.
        appendWhole(s, wrap ? 100 : 80);
        s += "\" font-size=\"13.5\" font-style=\"italic\" fill=\"#333333\">";
        appendXmlText(s, note, 140);
        s += "</text>\n";
    }
    // Lines under the first figures line move everything below them down.
    if (below > 0) {
        s += "<g transform=\"translate(0 ";
        appendWhole(s, below);
        s += ")\">\n";
    } else {
        // A group is opened even when nothing moves, because the closing text at the end always
        // closes two.
        s += "<g>\n";
    }
    out.put(s);
    out.put(panels);
    // The legend's items carry no size or fill of their own for their text and inherit both from
    // this group.
    out.put("<g font-size=\"12\" fill=\"#222222\">\n");
    out.put(legend);
    out.put("</g>\n</g>\n</svg>\n");
}

}  // namespace spine::plot
