// The picture of one listing as one SVG document: the title with the figures
// of the listing, the two panels (panels.hpp) and the legend.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model.hpp"
#include "output.hpp"

namespace spine::plot {

// Backbone blocks named in the legend; the rest are counted.
inline constexpr std::size_t kLegendBlocks = 12;

// Writes the SVG of a finished model (Model::finish called); name is the
// title (the pair); note, when not empty, is a line under the
// figures (how genome 2 was oriented, say); rep, when given, where
// replication starts and ends in each genome (marked, and the
// inversion-symmetry line through them).
void writeFigure(Output& out, const Model& model, std::string_view name, std::string_view note = {},
                 const Replication* rep = nullptr);

// The figures of the title line, as plain text.
std::string figuresLine(const ListingFigures& sum);
// The same in two parts: the counts, and the genome-1 length on the backbone.
void figures(const ListingFigures& sum, std::string& counts, std::string& cover);

}  // namespace spine::plot
