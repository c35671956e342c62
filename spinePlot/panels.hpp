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

// Appends both panels of a finished model to s; with rep, the origins and
// termini of replication are marked and the inversion-symmetry line runs
// through them.
PanelPixels writePanels(std::string& s, const Model& model, const Replication* rep = nullptr);

}  // namespace spine::plot
