/*
 * Runs the program from arguments to exit status. Both entry points wrap their input in a
 * LineReader and share one routine, which loads the side tables, streams the rows into a Tally,
 * finishes it and writes the results. The side tables are loaded in a fixed order, because each
 * step uses what the earlier ones settled. Any failure puts a message on err and returns 1.
 */
#include "stats.hpp"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "atomicfile.hpp"
#include "lines.hpp"
#include "orientmap.hpp"
#include "report.hpp"

namespace spine::stats {

namespace {

// Reads every row, then writes. Nothing goes to out (or to the inversions
// file) before the whole listing has been read and checked.
int tally(LineReader& in, std::string_view name, const Options& given, Output& out, Output& err,
          std::string* inversionsOut) {
    // A copy, because useReplication writes origins and termini into it. The Tally below keeps a
    // reference to it, so it has to outlive t.
    Options opt = given;
    std::vector<orientmap::Entry> entries;
    if (!opt.map.empty()) {
        orientmap::Problem problem;
        if (!orientmap::readMapFile(opt.map.c_str(), entries, problem)) {
            orientmap::reportMapProblem(err, kProgram, opt.map, problem);
            return 1;
        }
    }
    // Runs after the map is read, since genome 2's origin is carried through it, and before the
    // repeats, whose checks may use lengths taken from the replication tables.
    if (!useReplication(opt, entries, err)) return 1;
    Repeats repeats;
    if (!opt.repeats.empty() && !readRepeats(opt, entries, repeats, err)) return 1;
    Tally t(opt);
    if (!opt.map.empty()) {
        // A draft: where each record of genome 2 lies in the listing's numbering.
        RecordStarts records;
        for (const orientmap::Entry& e : entries) records.starts.push_back(e.newStart);
        // Tally::add searches the starts by bisection, so they must ascend, whatever order the map
        // lists its records in.
        std::sort(records.starts.begin(), records.starts.end());
        // The end begins at 1, so records of 100 and 50 bases give 151, one past the last
        // position.
        for (const orientmap::Entry& e : entries) records.end += e.length;
        t.setRecords(std::move(records));
    }
    std::uint64_t outsideLine = 0;
    if (!readListing(in, kProgram, name, err, [&](const ListingRow& row) {
            const bool added = t.add(row);
            // The flag stays set once raised, so only the first offending line is kept. Reading
            // goes on, and a fault that stops the reading later is reported instead of this one.
            if (t.outsideRecords() && outsideLine == 0) outsideLine = in.lineNumber();
            return added;
        }))
        return 1;
    if (outsideLine != 0) {
        reportLineProblem(err, kProgram, name, outsideLine,
                          "genome-2 position " + std::to_string(t.outsidePosition()) + " lies in no record of " +
                              opt.map);
        return 1;
    }
    if (!opt.repeats.empty() && !checkRepeatsReach(opt, t, repeats, err)) return 1;
    const Summary& s = t.finish();

    AtomicFile file;
    if (!opt.inversions.empty()) {
        if (inversionsOut) {
            Output o(inversionsOut);
            writeInversions(o, t, opt.repeats.empty() ? nullptr : &repeats);
        } else {
            if (const int e = file.open(opt.inversions)) {
                reportCreateError(err, kProgram, opt.inversions, e);
                return 1;
            }
            writeInversions(file.out(), t, opt.repeats.empty() ? nullptr : &repeats);
        }
    }
    writeSummary(out, name, s, opt);
    if (finishOutput(out, err, kProgram) != 0) return 1;
    if (!opt.inversions.empty() && !inversionsOut) {
        // Committed only after the summary has been written out without error; a failure there
        // returns before this point.
        if (const int e = file.commit()) {
            reportFileWriteError(err, kProgram, opt.inversions, e);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int run(std::span<const char* const> args, Output& out, Output& err) {
    Options opt;
    // A status means the run ends here, with usage, version or a fault already written.
    if (const auto status = parseOptions(args, opt, out, err)) return *status;
    const int fd = openInput(opt.listing.c_str());
    if (fd < 0) {
        reportOpenError(err, kProgram, opt.listing, errno);
        return 1;
    }
    // Reads of 256 KiB stay in the second-level cache, where the kernel's copy
    // into the buffer and the scan after it are fastest.
    LineReader in(fd, std::size_t{1} << 18);
    return tally(in, opt.listing, opt, out, err, nullptr);
}

int runOnBytes(std::string_view data, std::string_view name, const Options& opt, Output& out, Output& err,
               std::string* inversionsOut) {
    LineReader in(data);
    return tally(in, name, opt, out, err, inversionsOut);
}

}  // namespace spine::stats
