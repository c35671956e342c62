#include "align.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <tuple>
#include <sched.h>
#include <vector>

#include "genome.hpp"
#include "lines.hpp"
#include "mapper.hpp"
#include "paf.hpp"
#include "report.hpp"
#include "segments.hpp"

namespace spine::align {

namespace {

bool parseCount(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& v) {
    const char* end = s.data() + s.size();
    return !s.empty() && std::from_chars(s.data(), end, v).ptr == end && v >= lo && v <= hi;
}

constexpr int kRemapRounds = 8;
constexpr std::int64_t kMinRemap = 100;
// Above this many bases left unaligned in genome 1 the pass over the leftovers
// is skipped: words of 11 bases meet each other by chance once in 4 million.
constexpr std::int64_t kMaxLeftover = 1000000;

// The cores this process may run on (taskset and container limits narrow them),
// else the machine's.
int availableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int fail(Output& err, const std::string& message) {
    err.put(kProgram);
    err.put(": ");
    err.put(message);
    err.put('\n');
    err.flush();
    return 1;
}

// Percent with one decimal.
std::string percent(double share) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", 100 * share);
    return buf;
}

}  // namespace

void warnIfLittleAligned(const Genome& g1, const Genome& g2, const std::vector<Segment>& segments,
                         const std::string& preset, double estimate, Output& err) {
    std::int64_t aligned1 = 0, aligned2 = 0;
    for (const Segment& s : segments) {
        aligned1 += s.r1 - s.l1 + 1;
        aligned2 += s.r2 - s.l2 + 1;
    }
    // The shorter genome: a plasmid aligned whole to a chromosome is no alarm.
    const bool second = g2.length < g1.length;
    const std::int64_t aligned = second ? aligned2 : aligned1, length = second ? g2.length : g1.length;
    if (length <= 0 || 2 * aligned >= length) return;
    std::string m = "warning: only " + percent(static_cast<double>(aligned) / static_cast<double>(length)) + " of genome " +
                    (second ? "2" : "1") + " (" + std::to_string(aligned) + " of " + std::to_string(length) +
                    " bp) is aligned to genome " + (second ? "1" : "2");
    if (estimate >= 0) m += " (divergence estimated at " + percent(estimate) + ")";
    if (preset != "distant")
        m += "; try --preset distant";
    else
        m += ": the genomes share little, or lie further apart than minimap2 aligns (about 30% of the bases "
             "differing); progressiveMauve aligns more distant genomes, and spineOrient and spineClean read its "
             "backbone file";
    err.put(kProgram);
    err.put(": ");
    err.put(m);
    err.put('\n');
    err.flush();
}

void alignAll(const Genome& g2, const Mapper& mapper, OneToOne& picker) {
    std::vector<Query> whole;
    for (std::size_t i = 0; i < g2.records.size(); ++i) whole.push_back(Query{i, 0, g2.records[i].length});
    picker.add(mapper.map(g2, whole));
    // minimap2 reports a region of a query only once, at its best place: a
    // piece that a rearrangement moved into the middle of a long alignment is
    // overshadowed by it and dropped. Mapped again on their own, the stretches
    // of genome 2 left over find their places. A stretch mapped once would give
    // the same hits again, so each round maps only the stretches that the last
    // one cut anew.
    std::set<std::tuple<std::size_t, std::int64_t, std::int64_t>> mapped;
    for (int round = 0; round < kRemapRounds; ++round) {
        std::vector<Query> rest = untakenStretches(g2, picker.taken2(), kMinRemap);
        std::erase_if(rest, [&](const Query& q) { return !mapped.emplace(q.record, q.from, q.to).second; });
        if (rest.empty()) break;
        picker.add(mapper.map(g2, rest));
    }
}

Genome untakenGenome(const Genome& g, const IntervalSet& taken, std::int64_t minLength) {
    Genome rest;
    rest.path = g.path;
    for (const Query& q : untakenStretches(g, taken, minLength)) {
        const Record& r = g.records[q.record];
        Record piece;
        piece.name = r.name + ":" + std::to_string(q.from + 1);  // minimap2 wants the names unique
        piece.length = q.to - q.from;
        piece.offset = r.offset + q.from;  // where its bases lie in g: hits come out in g's coordinates
        rest.records.push_back(piece);
        rest.sequences.push_back(g.sequences[q.record].substr(static_cast<std::size_t>(q.from),
                                                              static_cast<std::size_t>(piece.length)));
        rest.length += piece.length;
    }
    return rest;
}

void alignLeftovers(const Genome& g1, const Genome& g2, int threads, OneToOne& picker) {
    const Genome rest1 = untakenGenome(g1, picker.taken1(), kMinRemap);
    if (rest1.records.empty() || rest1.length > kMaxLeftover) return;
    Mapper fine;
    std::string error;
    if (!fine.init(rest1, MapSettings{"leftover", threads}, &error)) return;
    std::set<std::tuple<std::size_t, std::int64_t, std::int64_t>> mapped;
    for (int round = 0; round < kRemapRounds; ++round) {
        std::vector<Query> rest = untakenStretches(g2, picker.taken2(), kMinRemap);
        std::erase_if(rest, [&](const Query& q) { return !mapped.emplace(q.record, q.from, q.to).second; });
        if (rest.empty()) break;
        picker.add(fine.map(g2, rest));
    }
}

std::string usage() {
    const Options d;
    return std::string(
               "usage: spineAlign [options] GENOME1 GENOME2 > PROG_BACKBONE\n"
               "       spineAlign --paf ALIGNMENTS.paf [options] GENOME1 GENOME2 > PROG_BACKBONE\n"
               "Aligns two genomes (FASTA, plain or gzip; records concatenated in file order) with\n"
               "minimap2 and writes their two-genome backbone file: one row per segment aligned in\n"
               "both genomes, each base in at most one row. With --paf, converts alignments in PAF\n"
               "with cg:Z CIGARs instead; the genomes may then be FASTA index (.fai) files.\n"
               "options:\n"
               "  --preset NAME              auto: near or distant, chosen from a quick estimate of\n"
               "                             the divergence; near: genomes up to about 10% apart;\n"
               "                             distant: 10% to 30% apart; asm5, asm10, asm20:\n"
               "                             minimap2's presets (default ") +
           d.preset +
           ")\n"
           "  -t, --threads N            threads (default: all cores)\n"
           "  --min-gap N                cut segments at gaps of N bp or more (default " +
           std::to_string(d.minGap) +
           ")\n"
           "  --min-len N                drop segments shorter than N bp (default " +
           std::to_string(d.minLen) +
           ")\n"
           "  --paf FILE                 convert these alignments instead of aligning\n"
           "  -h, --help                 this text\n";
}

bool parseOptions(std::span<const char* const> args, Options* opts, std::string* error) {
    std::vector<const char*> positional;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a(args[i]);
        if (optionsEnd || a.size() < 2 || a[0] != '-') {
            positional.push_back(args[i]);
            continue;
        }
        if (a == "--") {
            optionsEnd = true;
            continue;
        }
        if (a == "-h" || a == "--help") {
            opts->help = true;
            return true;
        }
        // The option's name and its value: "--name VALUE", "--name=VALUE", "-t N", "-tN".
        std::string_view name = a, value;
        bool attached = false;
        if (a.starts_with("--")) {
            const std::size_t eq = a.find('=');
            if (eq != std::string_view::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                attached = true;
            }
        } else if (a.size() > 2) {
            name = a.substr(0, 2);
            value = a.substr(2);
            attached = true;
        }
        const bool known = name == "--preset" || name == "-t" || name == "--threads" || name == "--min-gap" ||
                           name == "--min-len" || name == "--paf";
        if (!known) {
            *error = "unknown option '" + std::string(a) + "'";
            return false;
        }
        if (!attached) {
            if (i + 1 >= args.size()) {
                *error = "option " + std::string(name) + " needs a value";
                return false;
            }
            value = args[++i];
        }
        std::int64_t v = 0;
        if (name == "--preset") {
            if (value != "auto" && value != "near" && value != "distant" && value != "asm5" && value != "asm10" &&
                value != "asm20") {
                *error = "--preset must be auto, near, distant, asm5, asm10 or asm20, not '" + std::string(value) + "'";
                return false;
            }
            opts->preset = std::string(value);
        } else if (name == "--paf") {
            if (value.empty()) {
                *error = "--paf needs a file name";
                return false;
            }
            opts->paf = attached ? args[i] + (value.data() - a.data()) : args[i];
        } else if (name == "-t" || name == "--threads") {
            if (!parseCount(value, 1, 1024, v)) {
                *error = std::string(name) + " must be a whole number from 1 to 1024, not '" + std::string(value) + "'";
                return false;
            }
            opts->threads = static_cast<int>(v);
        } else {
            if (!parseCount(value, 1, std::int64_t{1} << 40, v)) {
                *error = std::string(name) + " must be a positive whole number, not '" + std::string(value) + "'";
                return false;
            }
            (name == "--min-gap" ? opts->minGap : opts->minLen) = v;
        }
    }
    if (positional.size() != 2) {
        *error = positional.size() < 2 ? "two genome files are needed" : "more than two genome files given";
        return false;
    }
    opts->genome1 = positional[0];
    opts->genome2 = positional[1];
    return true;
}

int run(std::span<const char* const> args, Output& out, Output& err) {
    Options opts;
    std::string error;
    if (!parseOptions(args, &opts, &error)) {
        fail(err, error);
        err.put(usage());
        err.flush();
        return 1;
    }
    if (opts.help) {
        out.put(usage());
        return finishOutput(out, err, kProgram);
    }
    const GenomeSource source = opts.paf ? GenomeSource::FastaOrIndex : GenomeSource::FastaOnly;
    Genome g1, g2;
    if (!readGenome(opts.genome1, source, g1, &error) || !readGenome(opts.genome2, source, g2, &error))
        return fail(err, error);

    OneToOne picker(SegmentRules{opts.minGap, opts.minLen});
    if (opts.paf) {
        // PAF names its records; they must say which record they mean.
        std::string repeated;
        if (!g1.indexNames(&repeated))
            return fail(err, g1.path + ": record name '" + repeated + "' given twice");
        if (!g2.indexNames(&repeated))
            return fail(err, g2.path + ": record name '" + repeated + "' given twice");
        errno = 0;
        const int fd = openInput(opts.paf);
        if (fd < 0)
            return fail(err, "cannot open " + std::string(opts.paf) + ": " + std::strerror(errno ? errno : EISDIR));
        LineReader in(fd);
        std::vector<Alignment> alignments;
        if (!readPaf(in, opts.paf, g1, g2, alignments, &error)) return fail(err, error);
        picker.add(std::move(alignments));
    } else {
        for (const Genome* g : {&g1, &g2})
            for (const Record& r : g->records)
                if (r.length >= (std::int64_t{1} << 31) - 1)
                    return fail(err, g->path + ": record '" + r.name + "' is longer than minimap2 can map");
        MapSettings ms;
        ms.preset = opts.preset == "auto" ? "near" : opts.preset;
        ms.threads = opts.threads > 0 ? opts.threads : availableCores();
        Mapper mapper;
        if (!mapper.init(g1, ms, &error)) return fail(err, error);
        double estimate = -1;
        if (opts.preset == "auto") {
            // The near preset's index serves the estimate; genomes too far apart
            // for it (or for any chain of its seeds) get the distant one.
            estimate = mapper.estimateDivergence(g2);
            if (estimate < 0 || estimate >= kDistantFrom) {
                ms.preset = "distant";
                if (!mapper.init(g1, ms, &error)) return fail(err, error);
            }
        }
        alignAll(g2, mapper, picker);
        if (ms.preset == "distant") alignLeftovers(g1, g2, ms.threads, picker);
        warnIfLittleAligned(g1, g2, picker.segments(), ms.preset, estimate, err);
    }
    writeBackbone(picker.segments(), out);
    return finishOutput(out, err, kProgram);
}

}  // namespace spine::align
