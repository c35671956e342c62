#include "align.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <cstdint>
#include <set>
#include <thread>
#include <tuple>
#include <map>
#include <sched.h>
#include <unistd.h>
#include <vector>

#include "atomicfile.hpp"
#include "decimal.hpp"
#include "records.hpp"
#include "lines.hpp"
#include "text.hpp"
#include "options.hpp"
#include "mapper.hpp"
#include "paf.hpp"
#include "repeats.hpp"
#include "report.hpp"
#include "segments.hpp"

namespace spine::align {

namespace {

constexpr int kRemapRounds = 8;
constexpr std::int64_t kMinRemap = 100;
// Above this many bases left unaligned in genome 1 (or above half of it) the
// pass over the leftovers is skipped: words of 11 bases meet each other by
// chance once in 4 million.
constexpr std::int64_t kMaxLeftover = 1000000;

// The cores this process may run on (taskset and container limits narrow them),
// else the machine's.
int availableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Percent with one decimal.
std::string percent(double share) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", 100 * share);
    return buf;
}

}  // namespace

void warnIfLittleAligned(const Genome& g1, const Genome& g2, const std::vector<Segment>& segments,
                         const std::string& preset, double estimate, Output& err, std::string_view about) {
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
    if (preset == "none")
        m += ": the chains of their seeds cover too little to align them (the genomes share little, or lie further "
             "apart than minimap2 aligns); --preset distant aligns what they share, at several times the cost, and "
             "progressiveMauve aligns more distant genomes";
    else if (preset != "distant")
        m += "; try --preset distant";
    else
        m += ": the genomes share little, or lie further apart than minimap2 aligns (about 30% of the bases "
             "differing); progressiveMauve aligns more distant genomes, and spineOrient and spineClean read its "
             "backbone file";
    if (about.empty()) reportProblem(err, kProgram, m);
    else reportFileProblem(err, kProgram, about, "warning: " + m.substr(std::string_view("warning: ").size()));
}

void alignAll(const Genome& g2, const Mapper& mapper, OneToOne& picker) {
    firstPass(g2, mapper, picker);
    remapRounds(g2, mapper, picker);
}

std::vector<Query> firstPassQueries(const Genome& g2) {
    std::vector<Query> out;
    for (std::size_t i = 0; i < g2.records.size(); ++i) {
        const std::int64_t length = g2.records[i].length;
        const std::int64_t n = (length + kPiece - 1) / kPiece, step = n > 1 ? (length + n - 1) / n : length;
        for (std::int64_t from = 0; from < length || from == 0; from += step) {
            out.push_back(Query{i, from, std::min(length, from + step + kPieceOverlap)});
            if (out.back().to == length) break;
        }
    }
    return out;
}

namespace {

// The diagonal of a run: on the forward strand t - q, on the reverse strand
// t + q + len - 1; two runs on one diagonal align their common bases alike.
std::int64_t diagonal(const Run& r, bool reverse) { return reverse ? r.t + r.q + r.len - 1 : r.t - r.q; }

std::int64_t alignedBases(const Alignment& a) {
    std::int64_t n = 0;
    for (const Run& r : a.runs) n += r.len;
    return n;
}

// Appends the part of run r from genome-1 position a to b (a <= b within r),
// merged with the last run when they continue one another on one diagonal.
void appendPart(std::vector<Run>& runs, const Run& r, std::int64_t a, std::int64_t b, bool reverse) {
    if (b <= a) return;
    Run p{a, reverse ? r.q + (r.t + r.len - b) : r.q + (a - r.t), b - a};
    if (!runs.empty()) {
        Run& last = runs.back();
        if (last.t + last.len == p.t && diagonal(last, reverse) == diagonal(p, reverse)) {
            if (reverse) last.q = p.q;
            last.len += p.len;
            return;
        }
    }
    runs.push_back(p);
}

// The longest stretch of genome 1 that x and y align alike: [from, to), or
// an empty one.
std::pair<std::int64_t, std::int64_t> alikeStretch(const Alignment& x, const Alignment& y) {
    std::pair<std::int64_t, std::int64_t> best{0, 0};
    std::size_t i = 0, j = 0;
    while (i < x.runs.size() && j < y.runs.size()) {
        const Run &a = x.runs[i], &b = y.runs[j];
        const std::int64_t from = std::max(a.t, b.t), to = std::min(a.t + a.len, b.t + b.len);
        if (to > from && diagonal(a, x.reverse) == diagonal(b, y.reverse) && to - from > best.second - best.first)
            best = {from, to};
        if (a.t + a.len < b.t + b.len) ++i;
        else ++j;
    }
    return best;
}

// x's runs before genome-1 position cut, then y's from it on.
Alignment joinAt(const Alignment& x, const Alignment& y, std::int64_t cut) {
    Alignment j;
    j.reverse = x.reverse;
    for (const Run& r : x.runs)
        if (r.t < cut) appendPart(j.runs, r, r.t, std::min(cut, r.t + r.len), j.reverse);
    const std::int64_t keptX = alignedBases(j);
    for (const Run& r : y.runs)
        if (r.t + r.len > cut) appendPart(j.runs, r, std::max(cut, r.t), r.t + r.len, j.reverse);
    const std::int64_t keptY = alignedBases(j) - keptX;
    // Each side's score in the share of its bases kept: the order among the
    // other hits is about what the whole alignment would have had.
    const auto share = [](const Alignment& a, std::int64_t kept) {
        const std::int64_t all = alignedBases(a);
        return all > 0 ? static_cast<std::int64_t>(static_cast<double>(a.score) * static_cast<double>(kept) /
                                                   static_cast<double>(all))
                       : 0;
    };
    j.score = share(x, keptX) + share(y, keptY);
    return j;
}

}  // namespace

std::vector<Alignment> joinPieces(const std::vector<Query>& queries, std::vector<std::vector<Alignment>> hits,
                                  const Genome& g2) {
    for (std::size_t k = 0; k + 1 < queries.size(); ++k) {
        const Query &left = queries[k], &right = queries[k + 1];
        if (left.record != right.record || right.from >= left.to) continue;
        const std::int64_t offset = g2.records[left.record].offset;
        const std::int64_t lo = offset + right.from, hi = offset + left.to;  // the overlap in genome 2
        auto crosses = [&](const Alignment& a) {
            std::int64_t qa = INT64_MAX, qb = INT64_MIN;
            for (const Run& r : a.runs) {
                qa = std::min(qa, r.q);
                qb = std::max(qb, r.q + r.len);
            }
            return !a.runs.empty() && qa < hi && qb > lo;
        };
        // Candidates on the right: the hits that reach into the overlap, each
        // joined once at most.
        std::vector<bool> open(hits[k + 1].size());
        for (std::size_t j = 0; j < open.size(); ++j) open[j] = crosses(hits[k + 1][j]);
        std::vector<Alignment> stay;
        for (Alignment& a : hits[k]) {
            bool joined = false;
            if (crosses(a)) {
                for (std::size_t j = 0; j < hits[k + 1].size() && !joined; ++j) {
                    Alignment& b = hits[k + 1][j];
                    if (!open[j] || b.reverse != a.reverse) continue;
                    const auto [from, to] = alikeStretch(a, b);
                    if (to <= from) continue;
                    // On the forward strand the left piece comes first in genome
                    // 1 too; on the reverse strand the right one does.
                    const std::int64_t cut = from + (to - from) / 2;
                    b = a.reverse ? joinAt(b, a, cut) : joinAt(a, b, cut);
                    open[j] = false;
                    joined = true;
                }
            }
            if (!joined) stay.push_back(std::move(a));
        }
        hits[k] = std::move(stay);
    }
    std::vector<Alignment> out;
    for (auto& h : hits)
        for (auto& a : h) out.push_back(std::move(a));
    return out;
}

void firstPass(const Genome& g2, const Mapper& mapper, OneToOne& picker) {
    const std::vector<Query> pieces = firstPassQueries(g2);
    picker.add(joinPieces(pieces, mapper.mapEach(g2, pieces), g2));
}

void remapRounds(const Genome& g2, const Mapper& mapper, OneToOne& picker) {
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
    // The pass finds the pieces that a rearrangement hid among genomes that
    // did align. Where most of genome 1 is still unaligned, the genomes lie
    // further apart than minimap2 aligns, and words of 11 bases over all of
    // it would spend tens of times the alignment's time for scraps (two 1 Mb
    // genomes 40% apart: 17 s and 690 MB for 4% of them).
    if (rest1.records.empty() || rest1.length > kMaxLeftover || 2 * rest1.length > g1.length) return;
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

Reference::Reference(const Genome& g1, std::string preset, int threads)
    : g1_(g1), preset_(std::move(preset)), threads_(threads) {}
Reference::~Reference() = default;

void Reference::prepare() {
    if (!mappers_.empty() || !prepareError_.empty()) return;
    auto m = std::make_unique<Mapper>();
    if (m->init(g1_, MapSettings{firstPreset(), threads_}, &prepareError_))
        mappers_.emplace_back(firstPreset(), std::move(m));
}

const Mapper* Reference::mapper(const std::string& preset, Output& err) {
    for (const auto& [p, m] : mappers_)
        if (p == preset) return m.get();
    auto m = std::make_unique<Mapper>();
    std::string error = preset == firstPreset() ? prepareError_ : "";
    if (!error.empty() || !m->init(g1_, MapSettings{preset, threads_}, &error)) {
        reportProblem(err, kProgram, error);
        return nullptr;
    }
    mappers_.emplace_back(preset, std::move(m));
    return mappers_.back().second.get();
}

bool Reference::repeatsOf(const Genome& g2, repeats::Table& table, Output& err) {
    // Genome 1's copies are found once; the first time, beside genome 2's on
    // a thread of its own when there are threads to spare (the k-mer count
    // and the index of each genome run on one thread).
    std::string error1, error2;
    std::unique_ptr<SelfIndex> self1;
    std::unique_ptr<GenomeCopies> copies1;
    auto findOwn = [&](int threads) {
        self1 = std::make_unique<SelfIndex>();
        if (self1->init(g1_, threads, &error1)) copies1 = std::make_unique<GenomeCopies>(self1->copies());
    };
    std::exception_ptr failed;
    std::thread beside;
    const bool both = !self1_;
    const int threads2 = both && threads_ > 1 ? std::max(1, threads_ / 2) : threads_;
    if (both && threads_ > 1)
        beside = std::thread([&] {
            try {
                findOwn(threads_ - threads2);
            } catch (...) {
                failed = std::current_exception();
            }
        });
    else if (both)
        findOwn(threads_);
    SelfIndex self2;
    std::unique_ptr<GenomeCopies> copies2;
    if (self2.init(g2, threads2, &error2)) copies2 = std::make_unique<GenomeCopies>(self2.copies());
    if (beside.joinable()) beside.join();
    if (failed) std::rethrow_exception(failed);
    if (both) {
        if (!copies1) {
            reportProblem(err, kProgram, error1);
            return false;
        }
        self1_ = std::move(self1);
        copies1_ = std::move(copies1);
    }
    if (!copies2) {
        reportProblem(err, kProgram, error2);
        return false;
    }
    table = repeatTable(g1_, *copies1_, g2, *copies2, self1_->matchFamilies(g2, *copies2, *copies1_));
    return true;
}

bool Reference::align(const Genome& g2, OneToOne& picker, repeats::Table& table, Output& err,
                      std::string_view about) {
    if (!repeatsOf(g2, table, err)) return false;
    const repeats::Mask mask1(table, 1), mask2(table, 2);
    picker.setRepeats(&mask1, &mask2);
    const bool aligned = alignWith(g2, picker, err, about);
    picker.setRepeats(nullptr, nullptr);
    if (!aligned) return false;
    auto ends = [](const Genome& g) {
        std::vector<std::int64_t> e;
        for (const Record& r : g.records) e.push_back(r.offset + r.length);
        return e;
    };
    picker.leaveOut(unplaced(picker.segments(), mask1, mask2, ends(g1_), ends(g2)));
    return true;
}

bool Reference::alignWith(const Genome& g2, OneToOne& picker, Output& err, std::string_view about) {
    std::string preset = firstPreset();
    const Mapper* m = mapper(preset, err);
    if (!m) return false;
    double estimate = -1;
    bool tooFar = false;
    if (preset_ == "auto") {
        // The near preset's index serves the estimate; genomes too far apart
        // for it (or for any chain of its seeds) get the distant one, if its
        // seeds chain over enough of the same windows.
        estimate = m->estimateDivergence(g2).divergence;
        if (estimate < 0 || estimate >= kDistantFrom) {
            preset = "distant";
            if (!(m = mapper(preset, err))) return false;
            const Mapper::Estimate far = m->estimateDivergence(g2);
            tooFar = far.covered < kDistantCoverage;
            if (estimate < 0) estimate = far.divergence;
        }
    }
    if (!tooFar) {
        alignAll(g2, *m, picker);
        if (preset == "distant") alignLeftovers(g1_, g2, threads_, picker);
    }
    warnIfLittleAligned(g1_, g2, picker.segments(), tooFar ? "none" : preset, estimate, err, about);
    return true;
}

bool readEachList(std::string_view text, std::string_view path, std::vector<EachPair>& pairs, Output& err) {
    LineReader in(text);
    std::string_view line;
    std::map<std::string_view, std::uint64_t> outputs;  // every output file -> line of the list
    std::string_view f[4];
    while (in.next(line) == LineReader::Status::Line) {
        if (line.front() == '#' || line.find_first_not_of(" \t") == std::string_view::npos) continue;
        const std::size_t n = countFields(line);
        splitTabs(line, f, 4);
        if (n < 2 || n > 3 || f[0].empty() || f[1].empty() || (n == 3 && f[2].empty())) {
            reportLineProblem(err, kProgram, path, in.lineNumber(),
                              "expected GENOME2, OUTPUT and optionally REPEATS separated by tabs");
            return false;
        }
        for (std::size_t k = 1; k < n; ++k)
            if (const auto [it, fresh] = outputs.emplace(f[k], in.lineNumber()); !fresh) {
                reportLineProblem(err, kProgram, path, in.lineNumber(),
                                  std::string(k == 1 ? "OUTPUT " : "REPEATS ") + std::string(f[k]) +
                                      " named twice (first at line " + std::to_string(it->second) + ")");
                return false;
            }
        pairs.push_back(EachPair{std::string(f[0]), std::string(f[1]), n == 3 ? std::string(f[2]) : std::string(),
                                 in.lineNumber()});
    }
    if (pairs.empty()) {
        reportFileProblem(err, kProgram, path, "names no GENOME2");
        return false;
    }
    return true;
}

std::string usage() {
    const Options d;
    return std::string(
               "usage: spineAlign [options] GENOME1 GENOME2 > PROG_BACKBONE\n"
               "       spineAlign [options] --each LIST GENOME1\n"
               "       spineAlign --repeats-only [-t N] GENOME1 GENOME2 > REPEATS_TSV\n"
               "       spineAlign --paf ALIGNMENTS.paf [options] GENOME1 GENOME2 > PROG_BACKBONE\n"
               "Aligns two genomes (FASTA, FASTQ or GenBank, plain or gzip; records concatenated in\n"
               "file order) with "
               "minimap2 and writes their two-genome backbone file: one row per\n"
               "segment aligned in both genomes, each base in at most one row. With --paf, converts\n"
               "alignments in PAF with cg:Z CIGARs instead; the genomes may then be FASTA index\n"
               "(.fai) files. With --each, aligns every genome 2 that LIST names against genome 1,\n"
               "indexed once, and writes each backbone file to the OUTPUT LIST gives it.\n"
               "Repeat copies (IS elements, rRNA operons: 300 bp and more, 90% identical or more,\n"
               "found by mapping each genome against itself) are paired only where unique sequence\n"
               "in the same alignment fixes their partner; the others stay unaligned.\n"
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
           "  --each LIST                lines GENOME2<TAB>OUTPUT[<TAB>REPEATS]: align each GENOME2\n"
           "                             against GENOME1 and write its backbone file to OUTPUT (and\n"
           "                             the pair's repeat table to REPEATS); '#' lines and blank\n"
           "                             lines skipped; nothing on standard output\n"
           "  --repeats FILE             also write the repeat table of the two genomes to FILE\n"
           "  --repeats-only             write the repeat table to standard output, align nothing\n"
           "  --paf FILE                 convert these alignments instead of aligning\n"
           "  -h, --help                 this text\n"
           "  --version                  the version\n";
}

namespace {
constexpr OptionSpec kOptions[] = {{"preset", 0, true},  {"threads", 't', true}, {"min-gap", 0, true},
                                   {"min-len", 0, true}, {"paf", 0, true},     {"each", 0, true},
                                   {"repeats", 0, true}, {"repeats-only", 0, false}};
}  // namespace

std::optional<int> parseOptions(std::span<const char* const> args, Options& opts, Output& out, Output& err) {
    const std::string text = usage();
    CommandLine cl(kProgram, text, kOptions, {"GENOME1"}, 1);
    if (auto status = cl.parse(args, out, err)) return status;
    if (const char* v = cl.value("preset")) {
        const std::string_view p(v);
        if (p != "auto" && p != "near" && p != "distant" && p != "asm5" && p != "asm10" && p != "asm20")
            return cl.fail(err, "--preset must be auto, near, distant, asm5, asm10 or asm20, not '" + std::string(p) +
                                    "'");
        opts.preset = p;
    }
    if (const char* v = cl.value("threads")) {
        std::int64_t n = 0;
        if (!parseCount(v, 1, 1024, n))
            return cl.fail(err, "--threads must be a whole number from 1 to 1024, not '" + std::string(v) + "'");
        opts.threads = static_cast<int>(n);
    }
    for (const char* name : {"min-gap", "min-len"}) {
        const char* v = cl.value(name);
        if (!v) continue;
        std::int64_t n = 0;
        if (!parseCount(v, 1, std::int64_t{1} << 40, n))
            return cl.fail(err, "--" + std::string(name) + " must be a positive whole number, not '" + std::string(v) +
                                    "'");
        (name == std::string_view("min-gap") ? opts.minGap : opts.minLen) = n;
    }
    if (const char* v = cl.value("paf")) {
        if (*v == '\0') return cl.fail(err, "--paf needs a file name");
        opts.paf = v;
    }
    if (const char* v = cl.value("repeats")) {
        if (*v == '\0') return cl.fail(err, "--repeats needs a file name");
        opts.repeats = v;
    }
    opts.repeatsOnly = cl.has("repeats-only");
    if (opts.paf && (opts.repeats || opts.repeatsOnly))
        return cl.fail(err, "--paf converts the alignments as they are: find the repeats with --repeats-only, and "
                            "spineOrient --repeats leaves out the rows that rest on them");
    if (opts.repeatsOnly && opts.repeats)
        return cl.fail(err, "--repeats-only writes the repeat table to standard output: it cannot go with --repeats");
    if (const char* v = cl.value("each")) {
        if (opts.repeatsOnly) return cl.fail(err, "--repeats-only cannot go with --each");
        if (opts.repeats)
            return cl.fail(err, "with --each, a third column of LIST names each pair's repeat table, not --repeats");
        if (*v == '\0') return cl.fail(err, "--each needs a file name");
        if (opts.paf) return cl.fail(err, "--paf converts the alignments of one pair: it cannot go with --each");
        if (cl.operands().size() > 1)
            return cl.fail(err, "extra operand '" + std::string(cl.operands()[1]) +
                                    "' (with --each, LIST names the genomes 2)");
        opts.each = v;
    } else if (cl.operands().size() < 2) {
        return cl.fail(err, "missing GENOME2");
    }
    opts.genome1 = cl.operands()[0];
    opts.genome2 = opts.each ? nullptr : cl.operands()[1];
    return std::nullopt;
}

namespace {

// The first record longer than minimap2 maps (it counts a record's bases in
// an int), or nullptr.
const Record* tooLong(const Genome& g) {
    for (const Record& r : g.records)
        if (r.length >= (std::int64_t{1} << 31) - 1) return &r;
    return nullptr;
}

bool mappable(const Genome& g, Output& err) {
    if (const Record* r = tooLong(g)) {
        reportLineProblem(err, kProgram, g.path, r->line, "record '" + r->name + "' is longer than minimap2 can map");
        return false;
    }
    return true;
}

int threadsOf(const Options& opts) { return opts.threads > 0 ? opts.threads : availableCores(); }

// --each: genome 1 read and indexed once, the genomes 2 one after the other
// (one in memory at a time), each on all threads. A genome 2 that cannot be
// read or an OUTPUT that cannot be written is reported and skipped, and the
// run goes on with the next; the exit status then is 1.
int alignEach(const Options& opts, Output& err) {
    std::string text;
    {
        const int fd = openInput(opts.each);
        if (fd < 0) {
            reportOpenError(err, kProgram, opts.each, errno);
            return 1;
        }
        const int e = readAll(fd, text);
        ::close(fd);
        if (e != 0) {
            reportReadError(err, kProgram, opts.each, e);
            return 1;
        }
    }
    std::vector<EachPair> pairs;
    if (!readEachList(text, opts.each, pairs, err)) return 1;

    Genome g1;
    GenomeProblem problem;
    if (!readGenome(opts.genome1, GenomeNeeds::Sequences, g1, problem)) {
        reportGenomeProblem(err, kProgram, opts.genome1, problem);
        return 1;
    }
    if (!mappable(g1, err)) return 1;
    Reference reference(g1, opts.preset, threadsOf(opts));
    int status = 0;
    for (const EachPair& p : pairs) {
        Genome g2;
        if (!readGenome(p.genome2.c_str(), GenomeNeeds::Sequences, g2, problem)) {
            reportGenomeProblem(err, kProgram, p.genome2, problem);
            status = 1;
            continue;
        }
        if (!mappable(g2, err)) {
            status = 1;
            continue;
        }
        AtomicFile file, repeatsFile;
        if (const int e = file.open(p.output)) {
            reportCreateError(err, kProgram, p.output, e);
            status = 1;
            continue;
        }
        if (!p.repeats.empty())
            if (const int e = repeatsFile.open(p.repeats)) {
                reportCreateError(err, kProgram, p.repeats, e);
                status = 1;
                continue;
            }
        OneToOne picker(SegmentRules{opts.minGap, opts.minLen});
        repeats::Table table;
        if (!reference.align(g2, picker, table, err, p.genome2)) return 1;
        writeBackbone(picker.segments(), file.out());
        if (!p.repeats.empty()) repeats::writeTable(table, repeatsFile.out());
        // Both files or neither: a backbone without the table its rows were
        // picked with would pass for complete.
        if (const int e = p.repeats.empty() ? 0 : repeatsFile.commit()) {
            reportFileWriteError(err, kProgram, p.repeats, e);
            status = 1;
            continue;
        }
        if (const int e = file.commit()) {
            reportFileWriteError(err, kProgram, p.output, e);
            status = 1;
        }
    }
    return status;
}

}  // namespace

int run(std::span<const char* const> args, Output& out, Output& err) {
    Options opts;
    if (auto status = parseOptions(args, opts, out, err)) return *status;
    if (opts.each) return alignEach(opts, err);
    // Converting alignments needs the records' names and lengths; aligning, the
    // sequences.
    const GenomeNeeds needs = opts.paf ? GenomeNeeds::Lengths : GenomeNeeds::Sequences;
    Genome g1, g2;
    GenomeProblem problem;
    if (!readGenome(opts.genome1, needs, g1, problem)) {
        reportGenomeProblem(err, kProgram, opts.genome1, problem);
        return 1;
    }
    Reference reference(g1, opts.preset, threadsOf(opts));
    {
        // With threads to spare, genome 1 is indexed while genome 2 is read
        // (a tenth of a 5 Mb pair's time on two threads). Messages come in
        // the same order either way: genome 2's read, then the records too
        // long for minimap2.
        std::exception_ptr failed;
        std::thread indexing;
        if (!opts.paf && !opts.repeatsOnly && threadsOf(opts) > 1 && !tooLong(g1))
            indexing = std::thread([&] {
                try {
                    reference.prepare();
                } catch (...) {
                    failed = std::current_exception();
                }
            });
        const bool read = readGenome(opts.genome2, needs, g2, problem);
        if (indexing.joinable()) indexing.join();
        if (failed) std::rethrow_exception(failed);
        if (!read) {
            reportGenomeProblem(err, kProgram, opts.genome2, problem);
            return 1;
        }
    }

    OneToOne picker(SegmentRules{opts.minGap, opts.minLen});
    if (opts.paf) {
        // PAF names its records; the reader made sure every name is given once.
        g1.indexNames(nullptr);
        g2.indexNames(nullptr);
        errno = 0;
        const int fd = openInput(opts.paf);
        if (fd < 0) {
            reportOpenError(err, kProgram, opts.paf, errno ? errno : EISDIR);
            return 1;
        }
        LineReader in(fd);
        std::vector<Alignment> alignments;
        PafProblem pafProblem;
        if (!readPaf(in, g1, g2, alignments, pafProblem)) {
            if (pafProblem.readErrno) reportReadError(err, kProgram, opts.paf, pafProblem.readErrno);
            else reportLineProblem(err, kProgram, opts.paf, pafProblem.line, pafProblem.what);
            return 1;
        }
        picker.add(std::move(alignments));
        writeBackbone(picker.segments(), out);
        return finishOutput(out, err, kProgram);
    }
    if (!mappable(g1, err) || !mappable(g2, err)) return 1;
    repeats::Table table;
    if (opts.repeatsOnly) {
        if (!reference.repeatsOf(g2, table, err)) return 1;
        repeats::writeTable(table, out);
        return finishOutput(out, err, kProgram);
    }
    AtomicFile repeatsFile;
    if (opts.repeats)
        if (const int e = repeatsFile.open(opts.repeats)) {
            reportCreateError(err, kProgram, opts.repeats, e);
            return 1;
        }
    if (!reference.align(g2, picker, table, err)) return 1;
    writeBackbone(picker.segments(), out);
    if (const int status = finishOutput(out, err, kProgram)) return status;
    if (opts.repeats) {
        repeats::writeTable(table, repeatsFile.out());
        if (const int e = repeatsFile.commit()) {
            reportFileWriteError(err, kProgram, opts.repeats, e);
            return 1;
        }
    }
    return 0;
}

}  // namespace spine::align
