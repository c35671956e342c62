/*
 * Turns a backbone listing into one SVG picture, from a command line or from bytes already in
 * memory. run settles the options, loads the replication tables and only then opens the listing;
 * runOnBytes takes its replication data ready-made. Both end in plot, which collects the rows in a
 * Model and hands the finished model to writeFigure.
 */
#include "plot.hpp"

#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "figure.hpp"
#include "lines.hpp"
#include "listingrow.hpp"
#include "model.hpp"
#include "options.hpp"
#include "orientmap.hpp"
#include "replicationtable.hpp"
#include "report.hpp"

namespace spine::plot {

namespace {

// Reads every row, then writes the picture. Nothing is written before the
// whole input has been read and checked.
int plot(LineReader& in, std::string_view name, std::string_view title, std::string_view note, Output& out,
         Output& err, const Replication* rep) {
    Model model;
    if (!readListing(in, kProgram, name, err, [&](const ListingRow& row) { return model.add(row); })) return 1;
    // Must follow the last row and precede drawing, since the panels take a finished model.
    model.finish();
    writeFigure(out, model, title, note, rep);
    return finishOutput(out, err, kProgram);
}

}  // namespace

// rep is filled in place, one genome at a time, so after a false return it may already hold genome
// 1's values. The map is loaded first because genome 2's table is read through it.
bool readReplication(const std::string (&paths)[2], const std::string& mapPath, Replication& rep, Output& err) {
    std::vector<orientmap::Entry> entries;
    if (!mapPath.empty()) {
        orientmap::Problem problem;
        if (!orientmap::readMapFile(mapPath.c_str(), entries, problem)) {
            orientmap::reportMapProblem(err, kProgram, mapPath, problem);
            return false;
        }
    }
    for (int g = 0; g < 2; ++g) {
        if (paths[g].empty()) continue;
        ReplicationRow row;
        ReplicationProblem problem;
        // There is no length option here to compare with the table, hence nullopt and the empty
        // option name. Genome 1 gets an empty map even when one was loaded.
        if (!readReplicationFor(paths[g].c_str(), std::nullopt, {}, g == 1 ? entries : std::span<const orientmap::Entry>(),
                                row, problem)) {
            reportReplicationProblem(err, kProgram, paths[g], problem);
            return false;
        }
        // Set even when the origin is unknown; origin, terminus and source then keep what the
        // caller put in rep.
        rep.length[g] = row.length;
        if (row.known) {
            rep.origin[g] = row.origin;
            rep.terminus[g] = row.terminus;
            rep.source[g] = OriginSource::Estimated;
        } else {
            // Only a message: the loop goes on and the picture is still drawn.
            reportFileProblem(err, kProgram, paths[g],
                              "the origin of '" + row.genome + "' is unknown: genome " + std::to_string(g + 1) +
                                  "'s origin is taken as position 1 (the default)");
        }
    }
    return true;
}

// The result is a view into path, so the caller's bytes must outlive it.
std::string_view pairName(std::string_view path) noexcept {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    // Searched after the folder is gone, so "v1.2/pair" gives "pair". Only the last extension goes
    // ("a.b.listing" gives "a.b"), and a leading dot is kept (".listing" stays whole).
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return path;
}

int run(std::span<const char* const> args, Output& out, Output& err) {
    static constexpr OptionSpec kOptions[] = {
        {"note", 0, true}, {"title", 0, true}, {"replication1", 0, true}, {"replication2", 0, true}, {"map", 0, true}};
    CommandLine cl(kProgram, kUsage, kOptions, {"LISTING"});
    if (const auto status = cl.parse(args, out, err)) return *status;
    const char* note = cl.value("note");
    const char* title = cl.value("title");
    const char* path = cl.operands()[0];
    std::string tables[2], map;
    for (int g = 0; g < 2; ++g) {
        const std::string option = "replication" + std::to_string(g + 1);
        if (const char* v = cl.value(option)) {
            // An empty name is refused because an empty string in tables means that no table was
            // given.
            if (!*v) return cl.fail(err, "--" + option + " needs a file name");
            tables[g] = v;
        }
    }
    if (const char* v = cl.value("map")) {
        if (!*v) return cl.fail(err, "--map needs a file name");
        // The plot draws nothing else from the map: alone it would be ignored.
        if (tables[1].empty()) return cl.fail(err, "--map carries --replication2 to genome 2's records: give both");
        map = v;
    }
    Replication rep;
    const bool withReplication = !tables[0].empty() || !tables[1].empty();
    if (withReplication && !readReplication(tables, map, rep, err)) return 1;
    const int fd = openInput(path);
    if (fd < 0) {
        reportOpenError(err, kProgram, path, errno);
        return 1;
    }
    LineReader in(fd);
    // The tests are for null, not for emptiness: an empty --title is kept and does not fall back
    // to the file name.
    return plot(in, path, title ? title : pairName(path), note ? note : "", out, err,
                withReplication ? &rep : nullptr);
}

int runOnBytes(std::string_view data, std::string_view name, Output& out, Output& err, std::string_view note,
               const Replication* rep) {
    LineReader in(data);
    return plot(in, name, pairName(name), note, out, err, rep);
}

}  // namespace spine::plot
