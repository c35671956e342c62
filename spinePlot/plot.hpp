// spinePlot: a picture of the backbone listing that spineTrace writes.
//
// One self-contained SVG with two panels. The synteny dot plot draws every row
// as a segment from its genome-1 start to its end against its genome-2
// positions: forward rows rise, reverse rows fall. The circular orders put one
// mark per row at (circular genome-1 number, circular genome-2 number); both
// numbers count from the first row of the longest collinear block, so the
// backbone shows as a chain along the diagonal. The input is read once, as a
// stream, in bounded memory (see layers.hpp).
#pragma once

#include <span>
#include <string_view>

#include "model.hpp"
#include "output.hpp"

namespace spine::plot {

inline constexpr std::string_view kProgram = "spinePlot";

inline constexpr std::string_view kUsage =
    "usage: spinePlot [--title TEXT] [--note TEXT] [--replication1 FILE] [--replication2 FILE]\n"
    "                 [--map MAP] LISTING > plot.svg\n"
    "Draws the backbone listing written by spineTrace as one SVG picture: a synteny dot plot\n"
    "of the two genomes and the circular orders of their blocks.\n"
    "  --title TEXT          the title (default: the listing's file name without folder and extension)\n"
    "  --note TEXT           a line under the title (e.g. how genome 2 was oriented)\n"
    "  --replication1 FILE   spineOrigin's table of genome 1 (and --replication2 of genome 2): the\n"
    "                        origin and terminus are marked and the inversion-symmetry line runs\n"
    "                        through them instead of the anti-diagonal\n"
    "  --map MAP             spineOrient's map of genome 2: --replication2's positions are carried\n"
    "                        to where genome 2's records went\n";

// The whole program: args are the command-line arguments after the program name.
// Returns the exit status.
int run(std::span<const char* const> args, Output& out, Output& err);

// The pair a listing is of, for the title: its file name without the folder
// and the extension ("results/a_vs_b.listing" -> "a_vs_b").
std::string_view pairName(std::string_view path) noexcept;

// The same on a listing already in memory; name is used in messages, its
// pairName as the title, note (when not empty) under it.
int runOnBytes(std::string_view data, std::string_view name, Output& out, Output& err,
               std::string_view note = {}, const Replication* rep = nullptr);

// Reads the replication tables (path empty: none; genome 2's carried through
// the map at mapPath when not empty) into rep. False with the message on err.
bool readReplication(const std::string (&paths)[2], const std::string& mapPath, Replication& rep, Output& err);

}  // namespace spine::plot
