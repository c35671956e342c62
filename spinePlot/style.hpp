// The look of the picture, shared by the parts that draw it: the layout in
// pixels, the colour of each row class, and how wide a text is taken to be.
#pragma once

#include <cstdint>
#include <string_view>

#include "layers.hpp"
#include "model.hpp"

namespace spine::plot {

// Layout, in pixels. The two plot areas are squares side by side; the space
// between them holds the tick labels and axis title of the right panel.
inline constexpr int kPanel = static_cast<int>(kPanelSize);
inline constexpr int kPad = static_cast<int>(kPanelPad);
inline constexpr int kPlot = static_cast<int>(kPlotSize);
inline constexpr int kMargin = 24;
inline constexpr int kLeft1 = 100;
inline constexpr int kLeft2 = kLeft1 + kPanel + 150;
inline constexpr int kWidth = kLeft2 + kPanel + 40;
inline constexpr int kTop = 112;
inline constexpr int kBottom = kTop + kPanel;

// Colour-blind-safe colours after Paul Tol: red ("bright" scheme) marks reverse
// rows and grey the rows off the backbone; the eight colours of his "muted"
// scheme other than its rose (too close to the red) take turns for the backbone
// blocks, in the order the blocks first appear along genome 1, dark and light
// alternating so that neighbouring blocks of the chain differ. Eight colours
// still repeat on a pair of complete genomes with many blocks, so every block
// also carries its number in both panels and in the legend.
inline constexpr std::string_view kColours[kClasses] = {
    "#ffffff",  // nothing
    "#bbbbbb",  // HOM: muted grey
    "#ee6677",  // RC: red
    "#332288", "#ddcc77", "#117733", "#88ccee", "#882255", "#999933", "#44aa99", "#aa4499",
};

// Backbone rows on top: they are what the picture is about.
inline constexpr std::uint8_t kDrawOrder[kClasses - 1] = {kHomClass, kReverseClass, 3, 4, 5, 6, 7, 8, 9, 10};

// The colour of backbone block id.
inline constexpr std::uint8_t blockClass(std::uint32_t id) noexcept {
    return static_cast<std::uint8_t>(kBackboneClass0 + id % kBackboneColours);
}

// Inversions are boxed in the dot plot, in the colour of reverse rows.
inline constexpr std::string_view kInversionColour = "#ee6677";

// How wide a text is drawn, to lay it out without a font at hand. The estimate
// is for DejaVu Sans (or a font like it): digits are wider than the average
// letter, spaces narrower. Returns pixels at the given font size.
inline double textWidth(std::string_view text, double size) noexcept {
    double em = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xc0) == 0x80) continue;  // inside a UTF-8 character
        em += (c >= '0' && c <= '9') ? 0.64 : c == ' ' ? 0.32 : 0.56;
    }
    return em * size;
}

// Short texts laid out by their character count alone, calibrated once for
// their font size: legend items (12 px) and tick labels (11 px).
inline constexpr double kLegendCharWidth = 6.8;
inline constexpr double kTickCharWidth = 6.5;

}  // namespace spine::plot
