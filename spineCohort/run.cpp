/*
 * Runs the whole program and holds the steps that touch files. run parses the options, reads the
 * reference's record lengths, gathers the PAIRs, names them, then passes an Input to analyse and
 * its Outputs to writeOutputs. Order matters: useReplication needs the reference's length, and
 * nameGenomes needs the reference's name and the full list of pairs. A step that fails has already
 * reported the fault, so run just returns 1.
 */
#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "atomicfile.hpp"
#include "cohort.hpp"
#include "genome.hpp"
#include "lines.hpp"
#include "replicationtable.hpp"
#include "report.hpp"

namespace spine::cohort {

namespace {

// The whole of a small file, or false with the fault reported.
bool slurp(const std::string& path, std::string& text, Output& err) {
    const int fd = openInput(path.c_str());
    if (fd < 0) {
        reportOpenError(err, kProgram, path, errno);
        return false;
    }
    // The fault is kept in e because close may change errno; the descriptor is closed whether or
    // not the read succeeded.
    const int e = readAll(fd, text);
    ::close(fd);
    if (e != 0) {
        reportReadError(err, kProgram, path, e);
        return false;
    }
    return true;
}

}  // namespace

bool readPairList(std::string_view text, std::string_view path, std::vector<PairSource>& pairs, Output& err) {
    LineReader in(text);
    std::string_view line;
    while (in.next(line) == LineReader::Status::Line) {
        // Tested before the tab check, so a line of nothing but tabs counts as blank. Other lines
        // are kept as written, spaces included.
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        if (line.find('\t') != std::string_view::npos) {
            reportLineProblem(err, kProgram, path, in.lineNumber(),
                              "one PAIR a line (the path without .oriented.backbone), no tab");
            return false;
        }
        PairSource p;
        p.prefix = std::string(line);
        p.listFile = std::string(path);
        p.listLine = in.lineNumber();
        pairs.push_back(std::move(p));
    }
    return true;
}

namespace {

// "PROG: LIST: line N: WHAT" for a PAIR read from a list, "PROG: WHAT" for one
// from the command line.
void reportPair(Output& err, const PairSource& p, std::string_view what) {
    if (!p.listFile.empty()) reportLineProblem(err, kProgram, p.listFile, p.listLine, what);
    else reportProblem(err, kProgram, what);
}

}  // namespace

bool nameGenomes(Input& in, Output& err) {
    const std::string lead = in.referenceName + "_vs_";
    std::map<std::string, const PairSource*> seen;
    for (PairSource& p : in.pairs) {
        // genomeName strips one extension, so a spare .x is added for it to take:
        // out/REF_vs_K12.v2 gives REF_vs_K12.v2, where without it the .v2 would be lost.
        const std::string base = genomeName(p.prefix + ".x");
        if (!base.starts_with(lead) || base.size() == lead.size()) {
            const std::size_t vs = base.find("_vs_");
            reportPair(err, p,
                       "pair " + p.prefix + " is not against the reference " + in.referenceName +
                           (vs != std::string::npos && vs > 0 ? " (it is against " + base.substr(0, vs) + ")"
                                                              : " (its name is not " + lead + "NAME)"));
            return false;
        }
        p.genome = base.substr(lead.size());
        if (p.genome == in.referenceName) {
            reportPair(err, p, "pair " + p.prefix + " aligns the reference " + in.referenceName + " with itself");
            return false;
        }
        // The map points into in.pairs, which must not grow during this loop. A repeated name
        // finds the earlier pair, whose path or list line goes into the message.
        const auto [it, fresh] = seen.emplace(p.genome, &p);
        if (!fresh) {
            const PairSource& q = *it->second;
            const std::string where =
                q.listFile.empty() ? q.prefix : q.listFile + " line " + std::to_string(q.listLine);
            reportPair(err, p, "genome " + p.genome + " named twice (" + p.prefix + ", and before at " + where + ")");
            return false;
        }
    }
    return true;
}

int writeOutputs(const Outputs& result, const std::string& prefix, Output& out, Output& err) {
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (const auto& [ending, text] : result.files) {
        const std::string path = prefix + ending;
        auto f = std::make_unique<AtomicFile>();
        if (const int e = f->open(path)) {
            reportCreateError(err, kProgram, path, e);
            return 1;
        }
        f->out().put(text);
        // Every file stays uncommitted until the loop ends, so a path that cannot be created stops
        // the run before the first commit.
        files.push_back(std::move(f));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (const int e = files[i]->commit()) {
            reportFileWriteError(err, kProgram, prefix + result.files[i].first, e);
            return 1;
        }
    }
    // Printed last, so the summary line appears only once all files are committed.
    out.put(result.summary);
    return finishOutput(out, err, kProgram);
}

bool useReplication(Options& opt, std::int64_t length, Output& err) {
    ReplicationRow row;
    ReplicationProblem problem;
    // Read even when --origin was given, so a table that does not fit the reference stops the run
    // although its figures would go unused.
    if (!readReplicationFor(opt.replication.c_str(), length, "the reference's length", {}, row, problem)) {
        reportReplicationProblem(err, kProgram, opt.replication, problem);
        return false;
    }
    // An origin on the command line wins over the estimate (its terminus
    // then opposite it, unless --terminus says otherwise).
    if (opt.originGiven) return true;
    if (!row.known) {
        reportFileProblem(err, kProgram, opt.replication,
                          "the origin of '" + row.genome + "' is unknown: the reference's origin is taken as position 1 "
                          "(the default)");
        return true;
    }
    opt.origin = row.origin;
    // --terminus wins over the table's terminus even when the origin is taken from the table.
    if (!opt.terminus) opt.terminus = row.terminus;
    return true;
}

int run(std::span<const char* const> args, Output& out, Output& err) {
    Options opt;
    if (const auto status = parseOptions(args, opt, out, err)) return *status;
    Input in;
    in.referencePath = opt.reference;
    in.referenceName = genomeName(opt.reference);
    {
        // Only names, offsets and lengths are copied out; g is gone before the analysis begins.
        Genome g;
        GenomeProblem problem;
        if (!readGenome(opt.reference.c_str(), GenomeNeeds::Lengths, g, problem)) {
            reportGenomeProblem(err, kProgram, opt.reference, problem);
            return 1;
        }
        for (const GenomeRecord& r : g.records) in.records.push_back(RefRecord{r.name, r.offset, r.length});
        in.length = g.length;
    }
    if (!opt.replication.empty() && !useReplication(opt, in.length, err)) return 1;
    for (const std::string& p : opt.pairs) {
        PairSource s;
        s.prefix = p;
        in.pairs.push_back(std::move(s));
    }
    if (!opt.pairsFile.empty()) {
        std::string text;
        if (!slurp(opt.pairsFile, text, err) || !readPairList(text, opt.pairsFile, in.pairs, err)) return 1;
    }
    // Only a --pairs file that names nothing leads here, since parseOptions refuses a command line
    // with neither PAIR nor --pairs, so the message can name that file.
    if (in.pairs.empty()) {
        reportFileProblem(err, kProgram, opt.pairsFile, "names no PAIR");
        return 1;
    }
    if (!nameGenomes(in, err)) return 1;
    in.repeats = opt.repeats;
    // Declared outside the if because Input only points at the text, which must live until analyse
    // returns.
    std::string unitsText;
    if (!opt.units.empty()) {
        if (!slurp(opt.units, unitsText, err)) return 1;
        in.unitsPath = opt.units;
        in.unitsText = &unitsText;
    }
    Outputs result;
    if (!analyse(in, opt, result, err)) return 1;
    return writeOutputs(result, opt.out, out, err);
}

}  // namespace spine::cohort
