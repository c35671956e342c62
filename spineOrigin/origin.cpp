#include "origin.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "options.hpp"
#include "report.hpp"

namespace spine::origin {

namespace {

constexpr OptionSpec kOptions[] = {{"name", 0, true}};

// What a clear skew looks like. z is the walk's range over the range a walk
// of the same number of unbiased steps reaches (about 1.25 of its square root;
// above 3 almost never): a chromosome's replication skew reaches tens. fit is
// the share of the walk's variance that the two straight arms explain; arms
// the shorter arm's share of the chromosome (real ones keep them near half
// each: a large inversion off the axis or a deletion makes them unequal).
struct Bar {
    double z, fit, arms;
};
constexpr Bar kKnown{6, 0.7, 0.25};
constexpr Bar kMedium{10, 0.85, 0.35};
constexpr Bar kHigh{15, 0.9, 0.4};

bool passes(const Bar& bar, double z, double fit, double arms) {
    return z >= bar.z && fit >= bar.fit && arms >= bar.arms;
}

// Per byte: +1 for G, -1 for C (the G/C walk); +1 for T or U, -1 for A (the
// T/A walk: the leading strand carries T over A in most bacteria, as it does
// G over C); and whether the byte is a base of either pair.
struct Tables {
    std::array<std::int8_t, 256> gc{}, at{};
    std::array<std::uint8_t, 256> isGC{}, isAT{}, code{};
    Tables() {
        code.fill(4);
        for (char c : std::string_view("GgCcAaTtUu")) {
            const auto u = static_cast<unsigned char>(c);
            const char up = static_cast<char>(c & ~0x20);
            gc[u] = up == 'G' ? 1 : up == 'C' ? -1 : 0;
            at[u] = up == 'T' || up == 'U' ? 1 : up == 'A' ? -1 : 0;
            isGC[u] = up == 'G' || up == 'C';
            isAT[u] = !isGC[u];
            code[u] = up == 'A' ? 0 : up == 'C' ? 1 : up == 'G' ? 2 : 3;
        }
    }
};
const Tables kTables;

// The codes (2 bits a base, first base highest) of the DnaA box, its
// one-mismatch neighbours and their reverse complements.
struct BoxSet {
    static constexpr int kLen = 9;
    static constexpr std::uint32_t kMask = (1u << (2 * kLen)) - 1;
    std::vector<bool> hit = std::vector<bool>(std::size_t{1} << (2 * kLen));
    BoxSet() {
        std::uint32_t box = 0;
        for (char c : kDnaABox) box = box << 2 | kTables.code[static_cast<unsigned char>(c)];
        auto mark = [&](std::uint32_t w) {
            hit[w] = true;
            std::uint32_t rc = 0;
            for (int i = 0; i < kLen; ++i) rc = rc << 2 | (3 - (w >> (2 * i) & 3));
            hit[rc] = true;
        };
        mark(box);
        for (int i = 0; i < kLen; ++i)
            for (std::uint32_t b = 0; b < 4; ++b) mark((box & ~(3u << (2 * i))) | b << (2 * i));
    }
};

struct Walk {
    std::int64_t minAt = 0, maxAt = 0;  // 0-based positions: the arm turns before base minAt
    double range = 0;                   // max - min of the detrended walk
    double fit = 0;
};

// The two straight arms that fit the walk d best with their turns at bins o
// and t: the squared error left over, and the levels at the turns.
struct ArmFit {
    double error = 0, low = 0, high = 0;
};

ArmFit fitArms(const std::vector<double>& d, std::size_t o, std::size_t t) {
    const std::size_t B = d.size();
    const std::size_t right = (t + B - o) % B, left = B - right;
    // d[k] ~ low * (1 - w) + high * w, w rising from 0 at o to 1 at t along
    // the right arm and falling back along the left one.
    double s11 = 0, s12 = 0, s22 = 0, b1 = 0, b2 = 0, dd = 0;
    for (std::size_t k = 0; k < B; ++k) {
        const std::size_t from = (k + B - o) % B;
        const double w = from <= right ? static_cast<double>(from) / static_cast<double>(right)
                                       : 1 - static_cast<double>(from - right) / static_cast<double>(left);
        const double u = 1 - w;
        s11 += u * u;
        s12 += u * w;
        s22 += w * w;
        b1 += u * d[k];
        b2 += w * d[k];
        dd += d[k] * d[k];
    }
    ArmFit f;
    const double det = s11 * s22 - s12 * s12;
    if (det <= 0) return f;
    f.low = (b1 * s22 - b2 * s12) / det;
    f.high = (b2 * s11 - b1 * s12) / det;
    // Residual of a least-squares fit: |d|^2 - coefficients . (X^T d).
    f.error = std::max(0.0, dd - (f.low * b1 + f.high * b2));
    return f;
}

// Bin sums of one walk -> its turning points. The walk is detrended (the
// drift of the whole chromosome taken out) so that it closes on itself, as a
// circle's must, and its extremes do not depend on where the sequence starts.
// The extremes are the turns that best split the chromosome into two arms of
// opposite skew (they maximise the skew summed along one arm minus the other);
// how well two straight arms through them fit the whole walk tells whether
// the walk has that shape at all.
Walk readWalk(const std::vector<std::int32_t>& sums, std::int64_t width, std::int64_t n) {
    const std::size_t B = sums.size();
    std::vector<double> d(B);
    std::int64_t total = 0;
    for (std::int32_t s : sums) total += s;
    const double slope = static_cast<double>(total) / static_cast<double>(n);
    std::int64_t c = 0;
    Walk w;
    std::size_t kmin = 0, kmax = 0;
    for (std::size_t k = 0; k < B; ++k) {
        // d[k]: the walk before bin k.
        d[k] = static_cast<double>(c) - slope * static_cast<double>(static_cast<std::int64_t>(k) * width);
        if (d[k] < d[kmin]) kmin = k;
        if (d[k] > d[kmax]) kmax = k;
        c += sums[k];
    }
    w.range = d[kmax] - d[kmin];
    if (w.range > 0 && kmin != kmax) {
        double mean = 0;
        for (double v : d) mean += v;
        mean /= static_cast<double>(B);
        double tot = 0;
        for (double v : d) tot += (v - mean) * (v - mean);
        w.fit = tot > 0 ? std::max(0.0, 1 - fitArms(d, kmin, kmax).error / tot) : 0;
    }
    w.minAt = static_cast<std::int64_t>(kmin) * width;
    w.maxAt = static_cast<std::int64_t>(kmax) * width;
    return w;
}

// The densest cluster of DnaA boxes within reach of position at (0-based, on
// a circle of n): its centre and its boxes, 0 boxes when none reaches
// kClusterBoxes.
struct Cluster {
    std::int64_t centre = 0;
    int boxes = 0;
};

Cluster findCluster(std::string_view s, std::int64_t at) {
    static const BoxSet kBoxes;
    const auto n = static_cast<std::int64_t>(s.size());
    const std::int64_t reach =
        std::min(n / 2, std::max(kBoxReachMin, static_cast<std::int64_t>(kBoxReach * static_cast<double>(n))));
    // Boxes by their first base, as offsets from at - reach.
    std::vector<std::int64_t> hits;
    std::uint32_t word = 0;
    int valid = 0;
    const std::int64_t from = at - reach, span = 2 * reach + BoxSet::kLen - 1;
    for (std::int64_t i = 0; i < span; ++i) {
        std::int64_t p = (from + i) % n;
        if (p < 0) p += n;
        const std::uint8_t b = kTables.code[static_cast<unsigned char>(s[static_cast<std::size_t>(p)])];
        if (b > 3) {
            valid = 0;
            continue;
        }
        word = (word << 2 | b) & BoxSet::kMask;
        if (++valid >= BoxSet::kLen && kBoxes.hit[word]) hits.push_back(i - (BoxSet::kLen - 1));
    }
    Cluster best;
    std::int64_t bestDist = 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if (j < i) j = i;
        while (j + 1 < hits.size() && hits[j + 1] + BoxSet::kLen - hits[i] <= kClusterSpan) ++j;
        const int count = static_cast<int>(j - i + 1);
        const std::int64_t mid = (hits[i] + hits[j] + BoxSet::kLen) / 2;  // offset of the cluster's centre
        const std::int64_t dist = std::abs(mid - reach);
        if (count > best.boxes || (count == best.boxes && dist < bestDist)) {
            best.boxes = count;
            best.centre = mid;
            bestDist = dist;
        }
    }
    if (best.boxes < kClusterBoxes) return {};
    std::int64_t c = (from + best.centre) % n;
    if (c < 0) c += n;
    best.centre = c;
    return best;
}

double armShare(std::int64_t o, std::int64_t t, std::int64_t n) {
    const std::int64_t right = ((t - o) % n + n) % n;
    return static_cast<double>(std::min(right, n - right)) / static_cast<double>(n);
}

}  // namespace

Estimate estimateChromosome(std::string_view s, std::int64_t offset) {
    Estimate e;
    const auto n = static_cast<std::int64_t>(s.size());
    if (n < kMinChromosome) return e;
    const std::int64_t width = (n + kBins - 1) / kBins;
    const auto B = static_cast<std::size_t>((n + width - 1) / width);
    std::vector<std::int32_t> gc(B), at(B);
    std::int64_t nGC = 0, nAT = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t k = 0; k < B; ++k) {
        const std::int64_t lo = static_cast<std::int64_t>(k) * width, hi = std::min(n, lo + width);
        std::int32_t g = 0, a = 0, cg = 0, ca = 0;
        for (std::int64_t i = lo; i < hi; ++i) {
            const unsigned char c = p[i];
            g += kTables.gc[c];
            a += kTables.at[c];
            cg += kTables.isGC[c];
            ca += kTables.isAT[c];
        }
        gc[k] = g;
        at[k] = a;
        nGC += cg;
        nAT += ca;
    }
    auto judge = [&](const Walk& w, std::int64_t steps, std::int64_t o, std::int64_t t, Estimate& r) {
        const double z = steps > 0 ? w.range / std::sqrt(static_cast<double>(steps)) : 0;
        r.amplitude = steps > 0 ? w.range / (static_cast<double>(steps) / 2) : 0;
        r.fit = w.fit;
        r.arms = armShare(o, t, n);
        if (!passes(kKnown, z, r.fit, r.arms)) return false;
        r.confidence = passes(kHigh, z, r.fit, r.arms)     ? Confidence::High
                       : passes(kMedium, z, r.fit, r.arms) ? Confidence::Medium
                                                           : Confidence::Low;
        return true;
    };
    auto finish = [&](Estimate& r, std::int64_t o, std::int64_t t) {
        r.origin = offset + o + 1;
        r.terminus = offset + t + 1;
    };

    // The G/C walk first: the replication skew of nearly every bacterium.
    const Walk g = readWalk(gc, width, n);
    Estimate byGC;
    byGC.skew = SkewKind::GC;
    std::int64_t o = g.minAt, t = g.maxAt;
    if (judge(g, nGC, o, t, byGC)) {
        const Cluster c = findCluster(s, o);
        if (c.boxes > 0) {
            o = c.centre;
            byGC.boxes = c.boxes;
            byGC.arms = armShare(o, t, n);
        }
        finish(byGC, o, t);
        return byGC;
    }
    // The T/A walk where the G/C one is flat. Which strand carries T over A
    // varies more between bacteria than G over C: a cluster of DnaA boxes at
    // the other end of the walk says the origin is there. Without one, the
    // estimate is never better than low.
    const Walk a = readWalk(at, width, n);
    Estimate byAT;
    byAT.skew = SkewKind::AT;
    o = a.minAt;
    t = a.maxAt;
    if (judge(a, nAT, o, t, byAT)) {
        const Cluster atMin = findCluster(s, o), atMax = findCluster(s, t);
        if (atMax.boxes > atMin.boxes) {
            std::swap(o, t);
            o = atMax.centre;
            byAT.boxes = atMax.boxes;
        } else if (atMin.boxes > 0) {
            o = atMin.centre;
            byAT.boxes = atMin.boxes;
        }
        if (byAT.boxes == 0) byAT.confidence = Confidence::Low;
        else byAT.confidence = std::min(byAT.confidence, Confidence::Medium);
        byAT.arms = armShare(o, t, n);
        finish(byAT, o, t);
        return byAT;
    }
    // Neither: unknown, with the G/C walk's figures to show why.
    byGC.confidence = Confidence::Unknown;
    return byGC;
}

Estimate estimate(const Genome& g) {
    Estimate e;
    if (g.records.empty()) return e;
    std::size_t longest = 0;
    for (std::size_t i = 1; i < g.records.size(); ++i)
        if (g.records[i].length > g.records[longest].length) longest = i;
    const GenomeRecord& r = g.records[longest];
    if (static_cast<double>(r.length) < kChromosomeShare * static_cast<double>(g.length)) return e;
    e = estimateChromosome(g.sequences[longest], r.offset);
    e.record = longest;
    e.hasRecord = true;
    return e;
}

namespace {

void putCell(Output& out, std::string_view text) {
    // A name in a table cell keeps the row one row.
    for (char c : text) {
        switch (c) {
            case '\t': out.put("\\t"); break;
            case '\n': out.put("\\n"); break;
            case '\r': out.put("\\r"); break;
            case '\\': out.put("\\\\"); break;
            default: out.put(c);
        }
    }
}

void putFixed(Output& out, double v, int decimals) {
    char buf[32];
    const int len = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    out.put(std::string_view(buf, static_cast<std::size_t>(len)));
}

}  // namespace

void writeHeader(Output& out) {
    bool first = true;
    for (std::string_view c : kReplicationColumns) {
        if (!first) out.put('\t');
        out.put(c);
        first = false;
    }
    out.put('\n');
}

void writeRow(Output& out, std::string_view name, const Genome& g, const Estimate& e) {
    putCell(out, name);
    out.put('\t');
    out.putInt(g.length);
    out.put('\t');
    if (e.hasRecord) putCell(out, g.records[e.record].name);
    else out.put("NA");
    const bool known = e.confidence != Confidence::Unknown;
    for (std::int64_t v : {e.origin, e.terminus}) {
        out.put('\t');
        if (known) out.putInt(v);
        else out.put("NA");
    }
    out.put('\t');
    out.put(confidenceName(e.confidence));
    out.put('\t');
    const bool measured = e.hasRecord && e.skew != SkewKind::None;
    out.put(!measured ? "NA" : e.skew == SkewKind::GC ? "GC" : "AT");
    out.put('\t');
    if (measured) putFixed(out, e.amplitude, 4);
    else out.put("NA");
    out.put('\t');
    if (measured) putFixed(out, e.fit, 3);
    else out.put("NA");
    out.put('\t');
    if (measured) putFixed(out, e.arms, 3);
    else out.put("NA");
    out.put('\t');
    out.putInt(e.boxes);
    out.put('\n');
}

int run(std::span<const char* const> args, Output& out, Output& err) {
    CommandLine cl(kProgram, kUsage, kOptions, {"GENOME"}, SIZE_MAX);
    if (auto status = cl.parse(args, out, err)) return *status;
    const auto paths = cl.operands();
    const char* nameArg = cl.value("name");
    if (nameArg && paths.size() != 1) return cl.fail(err, "--name names one genome: give one GENOME with it");
    if (nameArg && (*nameArg == '\0' || std::string_view(nameArg).find_first_of("\t\n\r") != std::string_view::npos))
        return cl.fail(err, "--name needs a name without tabs or line ends");

    // The table reaches standard output only once every genome has been read:
    // a refused genome leaves nothing there.
    std::string table;
    Output rows(&table);
    writeHeader(rows);
    for (const char* path : paths) {
        Genome g;
        GenomeProblem problem;
        if (!readGenome(path, GenomeNeeds::Sequences, g, problem)) {
            reportGenomeProblem(err, kProgram, path, problem);
            return 1;
        }
        const std::string name = nameArg ? std::string(nameArg) : genomeFileName(path);
        writeRow(rows, name, g, estimate(g));
    }
    rows.flush();
    out.put(table);
    return finishOutput(out, err, kProgram);
}

}  // namespace spine::origin
