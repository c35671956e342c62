// The command line: read genome 2 and the backbone, orient, write the backbone
// and, with --map, the map; or tell what a map says (--summary, --note).
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "atomicfile.hpp"
#include "options.hpp"
#include "orient.hpp"
#include "report.hpp"

namespace spine::orient {

namespace {

constexpr OptionSpec kOptions[] = {
    {"map", 0, true}, {"flip-only", 0, false}, {"summary", 0, true}, {"note", 0, true}, {"repeats", 0, true}};

// The map, when wanted, is written in full (to its temporary file) before the
// backbone, and kept only when the backbone reached standard output too.
int orientAndWrite(Backbone& bb, std::span<const Record> records, const Options& opt, Output& out,
                   Output* map, std::string_view mapName, Output& err) {
    // Clipping must come first, because the layout is planned from the clipped rows. The map and
    // the backbone are then both written from this one layout, so they describe the same order and
    // turns.
    clipAtRecordEnds(bb, records);
    const Layout lay = planLayout(bb, records, opt);
    if (map) {
        orientmap::writeMap(mapEntries(records, lay), *map);
        // Flushing here brings out a write error, such as a full disk, before any of the backbone
        // has been written.
        if (!map->flush()) {
            reportFileWriteError(err, kProgram, mapName, map->error());
            return 1;
        }
    }
    writeBackbone(bb, lay, out);
    return finishOutput(out, err, kProgram);
}

// --summary and --note: what a map says about genome 2.
int describeMap(const char* path, bool note, Output& out, Output& err) {
    std::vector<orientmap::Entry> entries;
    orientmap::Problem problem;
    if (!orientmap::readMapFile(path, entries, problem)) {
        orientmap::reportMapProblem(err, kProgram, path, problem);
        return 1;
    }
    const orientmap::Summary s = orientmap::summarize(entries);
    // --summary always writes through writeSummary(); --note writes one line, or nothing when
    // describe() returns an empty string, and that is not an error.
    if (!note) {
        orientmap::writeSummary(s, out);
    } else if (const std::string line = orientmap::describe(s); !line.empty()) {
        out.put(line);
        out.put('\n');
    }
    return finishOutput(out, err, kProgram);
}

}  // namespace

int run(std::span<const char* const> args, Output& out, Output& err) {
    // The parser is not told of required operands, because --summary and --note run without them;
    // run() checks the number itself in each mode.
    CommandLine cl(kProgram, kUsage, kOptions, {}, 2);
    if (auto status = cl.parse(args, out, err)) return *status;
    const auto files = cl.operands();
    const char* summary = cl.value("summary");
    const char* note = cl.value("note");
    // The two modes that only read a map are settled first and return, so nothing below needs to
    // consider them.
    if (summary || note) {
        if (summary && note) return cl.fail(err, "give --summary or --note, not both");
        if (cl.has("map") || cl.has("flip-only") || cl.has("repeats"))
            return cl.fail(err, std::string(summary ? "--summary" : "--note") + " reads a map: it takes no other option");
        if (!files.empty()) return cl.fail(err, "extra operand '" + std::string(files[0]) + "'");
        // Exactly one of the two is set at this point, so the path is whichever is not null.
        return describeMap(summary ? summary : note, note != nullptr, out, err);
    }
    if (files.size() < 2) return cl.fail(err, files.empty() ? "missing PROG_BACKBONE" : "missing GENOME2");
    Options opt;
    opt.flipOnly = cl.has("flip-only");
    const char* mapPath = cl.value("map");
    // An empty value is refused here as a usage mistake, before any file has been read.
    if (mapPath && *mapPath == '\0') return cl.fail(err, "--map needs a file name");
    const char* repeatsPath = cl.value("repeats");
    if (repeatsPath && *repeatsPath == '\0') return cl.fail(err, "--repeats needs a file name");

    Genome genome;
    GenomeProblem problem;
    // Genome 2 is read before the backbone because readBackbone() takes its records. Lengths are
    // enough: the bases are not used in orienting.
    if (!readGenome(files[1], GenomeNeeds::Lengths, genome, problem)) {
        reportGenomeProblem(err, kProgram, files[1], problem);
        return 1;
    }
    // Cleared so that a failure of openInput() that sets no errno is reported as EISDIR and not
    // with a stale error.
    errno = 0;
    const int fd = openInput(files[0]);
    if (fd < 0) {
        reportOpenError(err, kProgram, files[0], errno ? errno : EISDIR);
        return 1;
    }
    Backbone bb;
    {
        // The braces end the reader's life as soon as the backbone is in memory.
        LineReader in(fd);
        if (!readBackbone(in, files[0], files[1], genome.records, bb, err)) return 1;
    }
    if (repeatsPath) {
        repeats::Table table;
        repeats::Problem tableProblem;
        if (!repeats::readTableFile(repeatsPath, table, tableProblem)) {
            repeats::reportProblem(err, kProgram, repeatsPath, tableProblem);
            return 1;
        }
        // Done before orientAndWrite(), so the layout is planned from what this step leaves in bb.
        if (!leaveOutRepeatRows(bb, genome.records, table, repeatsPath, err)) return 1;
    }
    // Without --map there is no second file to keep apart from standard output, so the descriptor
    // test below is not needed.
    if (!mapPath) return orientAndWrite(bb, genome.records, opt, out, nullptr, {}, err);
    // With standard output closed, the map's file would become descriptor 1
    // and receive the backbone too.
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) {
        // F_GETFD fails when the descriptor is not open, hence EBADF. The test has to come before
        // map.open(), since a new file takes the lowest free number.
        reportWriteError(err, kProgram, EBADF);
        return 1;
    }
    AtomicFile map;
    if (const int e = map.open(mapPath)) {
        reportCreateError(err, kProgram, mapPath, e);
        return 1;
    }
    // The map is passed as the Output of its temporary file; orientAndWrite() fills and flushes it
    // but leaves the commit to this function.
    const int status = orientAndWrite(bb, genome.records, opt, out, &map.out(), mapPath, err);
    if (status != 0) return status;  // the map's temporary file goes with map
    // Reached only when the backbone has gone out in full. If the commit fails, the status is 1
    // although standard output already holds the backbone.
    if (const int e = map.commit()) {
        reportFileWriteError(err, kProgram, mapPath, e);
        return 1;
    }
    return 0;
}

// The same steps as run() on texts in memory, with fixed names such as genome.fai standing in for
// paths in messages. A null map means none is wanted, and a given one is flushed but not
// committed.
int runOnBytes(std::string_view backbone, std::string_view index, const Options& opt, Output& out, Output* map,
               Output& err, std::string_view repeatTable) {
    Genome genome;
    GenomeProblem problem;
    if (!readGenomeText(index, "genome.fai", GenomeNeeds::Lengths, genome, problem)) {
        reportGenomeProblem(err, kProgram, "genome.fai", problem);
        return 1;
    }
    Backbone bb;
    LineReader in(backbone);
    if (!readBackbone(in, "backbone", "genome.fai", genome.records, bb, err)) return 1;
    // An empty table text means that no repeats were given, like a run without --repeats.
    if (!repeatTable.empty()) {
        repeats::Table table;
        repeats::Problem tableProblem;
        if (!repeats::readTableText(repeatTable, table, tableProblem)) {
            repeats::reportProblem(err, kProgram, "repeats.tsv", tableProblem);
            return 1;
        }
        if (!leaveOutRepeatRows(bb, genome.records, table, "repeats.tsv", err)) return 1;
    }
    return orientAndWrite(bb, genome.records, opt, out, map, "map", err);
}

}  // namespace spine::orient
