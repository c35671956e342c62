// The two panels of the picture as SVG: frames, grid, ticks, axis titles and
// the data paths, one path per row class.
#pragma once

#include <cstddef>
#include <string>

#include "model.hpp"

namespace spine::plot {

// Pixels drawn by each panel's raster (0 while a panel draws its rows exactly),
// for the note on a reduced picture.
struct PanelPixels {
    std::size_t dotPlot = 0, orders = 0;
};

// Appends both panels of a finished model to s.
PanelPixels writePanels(std::string& s, const Model& model);

}  // namespace spine::plot
