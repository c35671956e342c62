// spineGen: writes synthetic input files for the benchmarks to standard output.
//
//   spineGen homblk      N [SEED]   HomBlk file (spineTrace input), realistic rearrangements
//   spineGen worst       N [SEED]   HomBlk file in which every row is its own collinear block
//   spineGen progressive N [SEED]   two-genome backbone file as the progressive aligner writes it
//   spineGen mauve       N [SEED]   cleaned backbone file (pairCoords input)
//   spineGen tsv         N [SEED]   generic tab-separated table (spanLabel input)
//   spineGen draft-genome   N [SEED]  FASTA of a draft genome 2: 200 contigs, 5 Mb (or 5 bp a row)
//   spineGen draft-backbone N [SEED]  progressive backbone of N rows against that draft, whose
//                                     contigs lie shuffled and half of them turned in genome 1
//
// N is the number of rows written (the header of the progressive file not counted); it may
// be written as digits or as e.g. 1e6. The output depends only on the mode, N and SEED.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// ---------------------------------------------------------------------------------------
// Output: one large buffer, flushed with write(2).

class Writer {
public:
    explicit Writer(int fd, std::size_t capacity = std::size_t{1} << 22)
        : fd_(fd), buf_(capacity) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { flush(); }

    void put(char c) {
        reserve(1);
        buf_[used_++] = c;
    }
    void put(std::string_view s) {
        reserve(s.size());
        std::memcpy(buf_.data() + used_, s.data(), s.size());
        used_ += s.size();
    }
    void num(std::int64_t v) {
        reserve(21);
        std::uint64_t m = static_cast<std::uint64_t>(v);
        if (v < 0) {
            buf_[used_++] = '-';
            m = ~m + 1;
        }
        char tmp[20];
        char* const end = tmp + sizeof tmp;
        char* p = end;
        while (m >= 100) {
            const std::uint64_t q = m / 100;
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * (m - q * 100), 2);
            m = q;
        }
        if (m >= 10) {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * m, 2);
        } else {
            *--p = static_cast<char>('0' + m);
        }
        const auto len = static_cast<std::size_t>(end - p);
        std::memcpy(buf_.data() + used_, p, len);
        used_ += len;
    }
    void flush() {
        std::size_t off = 0;
        while (off < used_) {
            const ssize_t w = ::write(fd_, buf_.data() + off, used_ - off);
            if (w < 0) {
                if (errno == EINTR) continue;
                std::perror("spineGen: write");
                std::exit(1);
            }
            off += static_cast<std::size_t>(w);
        }
        used_ = 0;
    }

private:
    static constexpr char kDigitPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    void reserve(std::size_t k) {
        if (buf_.size() - used_ < k) flush();
    }
    int fd_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
};

// ---------------------------------------------------------------------------------------
// Randomness. A sequential generator for the rearrangement structure, and counter-based
// streams (value i of stream s) for per-row quantities, so that they can be drawn in any
// order without being stored.

std::uint64_t mix64(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

class Rng {
public:
    explicit Rng(std::uint64_t seed) {
        for (auto& w : s_) {
            seed = mix64(seed);
            w = seed;
        }
    }
    std::uint64_t next() {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Uniform in [0, bound), bound > 0.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    // Geometric number of trials (>= 1) with the given mean (>= 1).
    std::uint64_t geometric(double mean) {
        if (mean <= 1.0) return 1;
        const double p = 1.0 / mean;
        const double u = 1.0 - uniform();  // (0, 1]
        return 1 + static_cast<std::uint64_t>(std::floor(std::log(u) / std::log1p(-p)));
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

class Stream {
public:
    Stream(std::uint64_t seed, std::uint64_t id)
        : base_(mix64(mix64(seed) ^ (id * 0xd1b54a32d192ed03ULL))) {}
    std::uint64_t at(std::uint64_t i) const { return mix64(base_ + i * 0x9e3779b97f4a7c15ULL); }
    double unit(std::uint64_t i) const { return static_cast<double>(at(i) >> 11) * 0x1.0p-53; }

private:
    std::uint64_t base_;
};

// Stream ids.
enum : std::uint64_t {
    kLen1 = 1,
    kJitter2,
    kGap1,
    kGap2,
    kOnlyLen1,
    kOnlyLen2,
    kOnlyGap1,
    kOnlyGap2,
    kTsv,
};

// Aligned segment length in genome 1: log-uniform between 25 bp and 20 kb.
std::int64_t segLen1(const Stream& s, std::uint64_t row) {
    static const double logSpan = std::log(20000.0 / 25.0);
    const auto len = static_cast<std::int64_t>(25.0 * std::exp(s.unit(row) * logSpan));
    return len < 25 ? 25 : (len > 20000 ? 20000 : len);
}

// The same segment in genome 2 differs by a few per cent (indels).
std::int64_t segLen2(std::int64_t len1, const Stream& s, std::uint64_t row) {
    const std::int64_t spread = len1 / 25 + 1;
    const auto d = static_cast<std::int64_t>(s.at(row) % static_cast<std::uint64_t>(spread));
    const std::int64_t len = len1 - spread / 2 + d;
    return len < 25 ? 25 : len;
}

// Gap before a segment: adjacent about a third of the time, else 1..100 bp.
std::int64_t gap(const Stream& s, std::uint64_t i) {
    const std::uint64_t h = s.at(i);
    if (h % 3 == 0) return 0;
    return static_cast<std::int64_t>(1 + (h >> 8) % 100);
}

// Length of a segment present in one genome only: mostly short, sometimes long.
std::int64_t onlyLen(const Stream& s, std::uint64_t i) {
    static const double logSpan = std::log(50000.0 / 10.0);
    const auto len = static_cast<std::int64_t>(10.0 * std::exp(s.unit(i) * s.unit(i) * logSpan));
    return len < 10 ? 10 : len;
}

// ---------------------------------------------------------------------------------------
// Pairings between genome 1 and genome 2.
//
// order[i] (i = genome-1 row, 0-based) is the 0-based position of the row's segment in
// genome-2 coordinate order, with kRevBit set when the segment lies reversed.

constexpr std::uint32_t kRevBit = 0x80000000u;
constexpr std::uint32_t kRankMask = 0x7fffffffu;

struct Run {
    std::uint32_t start;
    std::uint32_t len;
    bool rev;
};

// Long collinear runs of consecutive genome-2 positions (geometric lengths, mean 50),
// broken up by inversions (a group of 1-3 runs reversed in order and orientation, about
// one row in twenty overall), swaps of neighbouring runs and long-range transpositions.
// Genome-2 positions are then rotated by a random amount, as if genome 2 were a circle
// opened at another place than genome 1.
std::vector<std::uint32_t> rearrangedOrder(std::uint32_t n, Rng& rng) {
    std::vector<Run> runs;
    for (std::uint32_t pos = 0; pos < n;) {
        const std::uint64_t want = rng.geometric(50.0);
        const auto len = static_cast<std::uint32_t>(want < n - pos ? want : n - pos);
        runs.push_back({pos, len, false});
        pos += len;
    }
    const std::size_t count = runs.size();
    for (std::size_t i = 0; i < count;) {
        const double u = rng.uniform();
        if (u < 0.03) {
            std::size_t k = 1 + static_cast<std::size_t>(rng.below(3));
            if (k > count - i) k = count - i;
            for (std::size_t a = i, b = i + k - 1; a < b; ++a, --b) std::swap(runs[a], runs[b]);
            for (std::size_t j = i; j < i + k; ++j) runs[j].rev = !runs[j].rev;
            i += k;
        } else if (u < 0.23 && i + 1 < count) {
            std::swap(runs[i], runs[i + 1]);
            i += 2;
        } else if (u < 0.24) {
            const std::size_t j = i + 2 + static_cast<std::size_t>(rng.below(2000));
            if (j < count) std::swap(runs[i], runs[j]);
            i += 1;
        } else {
            i += 1;
        }
    }
    // Where two forward runs still follow one another in both genomes they would read as
    // one collinear block; move the second one past its neighbour. The neighbour cannot
    // continue either run, since every position has one predecessor.
    auto continues = [&](std::size_t j) {
        return !runs[j].rev && !runs[j + 1].rev && runs[j + 1].start == runs[j].start + runs[j].len;
    };
    for (std::size_t j = 0; j + 2 < count; ++j) {
        if (continues(j)) std::swap(runs[j + 1], runs[j + 2]);
    }
    // Genome 2 need not start where genome 1 does: rotate its coordinate origin.
    const auto shift = static_cast<std::uint32_t>(n == 0 ? 0 : rng.below(n));
    for (Run& run : runs) run.start = run.start + shift < n ? run.start + shift : run.start + shift - n;
    std::vector<std::uint32_t> order;
    order.reserve(n);
    for (const Run& run : runs) {
        for (std::uint32_t k = 0; k < run.len; ++k) {
            const std::uint32_t off = run.rev ? run.len - 1 - k : k;
            const std::uint32_t r = run.start + off < n ? run.start + off : run.start + off - n;
            order.push_back(run.rev ? r | kRevBit : r);
        }
    }
    return order;
}

// Every row its own collinear block: no forward row is followed by the next genome-2
// position. Built from windows of 3-8 positions, each written as its odd offsets then its
// even ones (or the reverse), so the order rises mostly in steps of 2 with short drops, and
// long increasing chains run through all windows. A few neighbouring rows are swapped where
// the swap creates no step of +1. The first row gets position 0.
std::vector<std::uint32_t> worstOrder(std::uint32_t n, Rng& rng) {
    std::vector<std::uint32_t> order;
    order.reserve(n);
    if (n <= 2) {
        for (std::uint32_t k = n; k > 0; --k) order.push_back(k - 1);
        return order;
    }
    std::uint32_t base = 0;
    bool first = true;
    while (base < n) {
        std::uint32_t w = 3 + static_cast<std::uint32_t>(rng.below(6));
        if (n - base < w + 3) w = n - base;
        // Starting with the even offsets (base+2 first) is always safe; starting with the
        // odd ones (base+1 first) is not when the previous window ended with base itself.
        const bool endedAtBase = !order.empty() && order.back() + 1 == base;
        const bool oddFirst = first || (!endedAtBase && rng.below(2) == 0);
        first = false;
        // Offsets 1..w relative to base; ordinal positions are base + offset - 1.
        const std::uint32_t startA = oddFirst ? 1 : 2;
        const std::uint32_t startB = oddFirst ? 2 : 1;
        for (std::uint32_t o = startA; o <= w; o += 2) order.push_back(base + o - 1);
        for (std::uint32_t o = startB; o <= w; o += 2) order.push_back(base + o - 1);
        base += w;
    }
    auto plusOne = [&](std::size_t i) {  // step from row i to row i + 1 is +1
        return i + 1 < order.size() && order[i + 1] == order[i] + 1;
    };
    for (std::size_t i = 1; i + 1 < order.size(); ++i) {
        if (rng.below(20) != 0) continue;
        std::swap(order[i], order[i + 1]);
        if (plusOne(i - 1) || plusOne(i) || plusOne(i + 1)) std::swap(order[i], order[i + 1]);
    }
    return order;
}

std::vector<std::uint32_t> inverse(const std::vector<std::uint32_t>& order) {
    std::vector<std::uint32_t> inv(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) inv[order[i] & kRankMask] = static_cast<std::uint32_t>(i);
    return inv;
}

// ---------------------------------------------------------------------------------------
// HomBlk file: rows in genome-1 order; genome-2 ordinals count along genome 2 from the
// segment paired with the first row, wrapping round the end of genome 2.

void writeHomBlk(const std::vector<std::uint32_t>& order, std::uint64_t seed, Writer& out) {
    const auto n = static_cast<std::uint32_t>(order.size());
    if (n == 0) return;
    const Stream len1s(seed, kLen1), jit(seed, kJitter2), gap1s(seed, kGap1), gap2s(seed, kGap2);
    const std::vector<std::uint32_t> rowAt = inverse(order);

    // Genome-2 starts, by genome-2 position.
    std::vector<std::int64_t> start2(n);
    std::int64_t pos = 1 + gap(gap2s, 0);
    for (std::uint32_t r = 0; r < n; ++r) {
        const std::uint32_t row = rowAt[r];
        start2[r] = pos;
        pos += segLen2(segLen1(len1s, row), jit, row) + gap(gap2s, std::uint64_t{r} + 1);
    }

    const std::uint32_t anchor = order[0] & kRankMask;
    pos = 1 + gap(gap1s, 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t r = order[i] & kRankMask;
        const bool rev = (order[i] & kRevBit) != 0;
        const std::int64_t len1 = segLen1(len1s, i);
        const std::int64_t len2 = segLen2(len1, jit, i);
        const std::uint32_t ordinal = (r >= anchor ? r - anchor : r + (n - anchor)) + 1;
        out.num(pos);
        out.put('\t');
        out.num(pos + len1 - 1);
        out.put("\t1_HomBlock_");
        out.num(std::int64_t{i} + 1);
        out.put(rev ? "\t-" : "\t");
        out.num(start2[r]);
        out.put(rev ? "\t-" : "\t");
        out.num(start2[r] + len2 - 1);
        out.put("\t2_HomBlock_");
        out.num(ordinal);
        out.put('\n');
        pos += len1 + gap(gap1s, std::uint64_t{i} + 1);
    }
}

// ---------------------------------------------------------------------------------------
// Backbone files of the aligner (progressive) and after cleaning (mauve). Rows stand in
// genome-2 order. Segments present in one genome only sit in the gaps between aligned
// segments; they are written by the progressive form only, after the aligned rows.

struct Span {
    std::int64_t left;
    std::int64_t right;
};

// k of m slots, spread evenly with a random phase: slot i is chosen when the running
// count floor((i + phase) * k / m) steps up.
bool chosenSlot(std::uint64_t i, std::uint64_t k, std::uint64_t m, std::uint64_t phase) {
    if (k == 0) return false;
    return ((i + 1 + phase) * k) / m != ((i + phase) * k) / m;
}

void writeBackbone(std::uint32_t n, std::uint64_t seed, bool progressive, Writer& out) {
    // Progressive form: about 3% of the rows are one-genome rows, split evenly.
    std::uint32_t only1 = 0, only2 = 0;
    if (progressive && n >= 4) {
        const std::uint32_t only = static_cast<std::uint32_t>((std::uint64_t{n} * 3 + 50) / 100);
        only1 = (only + 1) / 2;
        only2 = only / 2;
        if (only == 0) only1 = only2 = 1;
    }
    const std::uint32_t m = n - only1 - only2;  // aligned rows

    Rng rng(seed);
    const std::vector<std::uint32_t> order = rearrangedOrder(m, rng);
    const std::vector<std::uint32_t> rowAt = inverse(order);
    const std::uint64_t phase1 = rng.below(m == 0 ? 1 : m), phase2 = rng.below(m == 0 ? 1 : m);

    const Stream len1s(seed, kLen1), jit(seed, kJitter2), gap1s(seed, kGap1), gap2s(seed, kGap2);
    const Stream ol1(seed, kOnlyLen1), ol2(seed, kOnlyLen2), og1(seed, kOnlyGap1), og2(seed, kOnlyGap2);

    std::vector<Span> only1Spans, only2Spans;
    only1Spans.reserve(only1);
    only2Spans.reserve(only2);

    // Genome-1 starts, by genome-1 row.
    std::vector<std::int64_t> start1(m);
    std::int64_t pos = 1 + gap(gap1s, 0);
    for (std::uint32_t i = 0; i < m; ++i) {
        start1[i] = pos;
        pos += segLen1(len1s, i) + gap(gap1s, std::uint64_t{i} + 1);
        if (chosenSlot(i, only1, m, phase1)) {
            const auto j = static_cast<std::uint64_t>(only1Spans.size());
            const std::int64_t len = onlyLen(ol1, j);
            only1Spans.push_back({pos, pos + len - 1});
            pos += len + gap(og1, j);
        }
    }

    if (progressive) out.put("seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n");
    pos = 1 + gap(gap2s, 0);
    for (std::uint32_t r = 0; r < m; ++r) {
        const std::uint32_t row = rowAt[r];
        const bool rev = (order[row] & kRevBit) != 0;
        const std::int64_t len1 = segLen1(len1s, row);
        const std::int64_t len2 = segLen2(len1, jit, row);
        const std::int64_t l1 = start1[row], r1 = l1 + len1 - 1, l2 = pos, r2 = pos + len2 - 1;
        const bool neg1 = progressive && rev, neg2 = !progressive && rev;
        out.num(neg1 ? -l1 : l1);
        out.put('\t');
        out.num(neg1 ? -r1 : r1);
        out.put('\t');
        out.num(neg2 ? -l2 : l2);
        out.put('\t');
        out.num(neg2 ? -r2 : r2);
        out.put('\n');
        pos += len2 + gap(gap2s, std::uint64_t{r} + 1);
        if (chosenSlot(r, only2, m, phase2)) {
            const auto j = static_cast<std::uint64_t>(only2Spans.size());
            const std::int64_t len = onlyLen(ol2, j);
            only2Spans.push_back({pos, pos + len - 1});
            pos += len + gap(og2, j);
        }
    }
    for (const Span& s : only1Spans) {
        out.num(s.left);
        out.put('\t');
        out.num(s.right);
        out.put("\t0\t0\n");
    }
    for (const Span& s : only2Spans) {
        out.put("0\t0\t");
        out.num(s.left);
        out.put('\t');
        out.num(s.right);
        out.put('\n');
    }
}

// ---------------------------------------------------------------------------------------
// Generic table: start, end, name, strand, and on some rows a score and a note.

void writeTsv(std::uint32_t n, std::uint64_t seed, Writer& out) {
    const Stream s(seed, kTsv);
    std::int64_t pos = 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint64_t h = s.at(i);
        const auto len = static_cast<std::int64_t>(100 + h % 4900);
        pos += static_cast<std::int64_t>((h >> 16) % 300);
        out.num(pos);
        out.put('\t');
        out.num(pos + len - 1);
        out.put("\tgene_");
        out.num(std::int64_t{i} + 1);
        out.put((h >> 32) & 1 ? "\t-" : "\t+");
        switch ((h >> 40) % 4) {
            case 0:
                break;
            case 1:
                out.put('\t');
                out.num(static_cast<std::int64_t>((h >> 44) % 1000));
                break;
            default:
                out.put('\t');
                out.num(static_cast<std::int64_t>((h >> 44) % 1000));
                out.put("\tnote=");
                out.num(static_cast<std::int64_t>((h >> 20) % 100000));
                break;
        }
        out.put('\n');
        pos += len;
    }
}

// ---------------------------------------------------------------------------------------
// A draft genome 2 and its backbone against a genome 1 that holds the same contigs in
// another order, half of them turned (spineOrient input). Every contig is tiled by
// equal aligned segments.

struct Draft {
    std::uint64_t contigs = 200, contigLen = 0, perContig = 0, segLen = 0;
};

Draft draftShape(std::uint32_t n) {
    Draft d;
    const std::uint64_t total = std::max<std::uint64_t>(5000000, std::uint64_t{n} * 5);
    d.perContig = std::max<std::uint64_t>(1, (std::uint64_t{n} + d.contigs - 1) / d.contigs);
    d.segLen = std::max<std::uint64_t>(1, total / d.contigs / d.perContig);
    d.contigLen = d.segLen * d.perContig;
    return d;
}

void writeDraftGenome(std::uint32_t n, std::uint64_t seed, Writer& out) {
    const Draft d = draftShape(n);
    Rng rng(seed);
    static constexpr char kBases[] = "ACGT";
    for (std::uint64_t c = 0; c < d.contigs; ++c) {
        out.put(">contig");
        out.num(static_cast<std::int64_t>(c + 1));
        out.put('\n');
        for (std::uint64_t i = 0; i < d.contigLen; ++i) {
            out.put(kBases[rng.next() >> 62]);
            if (i % 60 == 59 || i + 1 == d.contigLen) out.put('\n');
        }
    }
}

void writeDraftBackbone(std::uint32_t n, std::uint64_t seed, Writer& out) {
    const Draft d = draftShape(n);
    Rng rng(seed ^ 0x5eedULL);
    std::vector<std::uint64_t> place(d.contigs);
    for (std::uint64_t c = 0; c < d.contigs; ++c) place[c] = c;
    for (std::uint64_t c = d.contigs - 1; c > 0; --c) std::swap(place[c], place[rng.next() % (c + 1)]);
    out.put("seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n");
    std::uint64_t written = 0;
    for (std::uint64_t c = 0; c < d.contigs && written < n; ++c) {
        const bool turned = (rng.next() >> 63) != 0;
        const std::uint64_t g1 = place[c] * d.contigLen, g2 = c * d.contigLen;
        for (std::uint64_t j = 0; j < d.perContig && written < n; ++j, ++written) {
            const auto l2 = static_cast<std::int64_t>(g2 + j * d.segLen + 1);
            const std::uint64_t off = turned ? d.contigLen - (j + 1) * d.segLen : j * d.segLen;
            const auto l1 = static_cast<std::int64_t>(g1 + off + 1);
            const auto len = static_cast<std::int64_t>(d.segLen);
            out.num(turned ? -l1 : l1);
            out.put('\t');
            out.num(turned ? -(l1 + len - 1) : l1 + len - 1);
            out.put('\t');
            out.num(l2);
            out.put('\t');
            out.num(l2 + len - 1);
            out.put('\n');
        }
    }
}

// ---------------------------------------------------------------------------------------

[[noreturn]] void usage() {
    std::fputs(
        "usage: spineGen MODE N [SEED]\n"
        "  MODE  homblk | worst | progressive | mauve | tsv | draft-genome | draft-backbone\n"
        "  N     number of rows (digits, or e.g. 1e6), at most 2000000000\n"
        "  SEED  unsigned integer, default 1\n",
        stderr);
    std::exit(2);
}

// A row count or seed: digits, optionally with a one-digit power of ten (1e6).
bool parseRowCount(const char* text, std::uint64_t& value) {
    std::uint64_t v = 0;
    const char* p = text;
    if (*p < '0' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
        if (v > 4000000000000000000ULL) return false;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p < '0' || *p > '9' || p[1] != '\0') return false;
        for (int e = *p - '0'; e > 0; --e) {
            v *= 10;
            if (v > 4000000000000000000ULL) return false;
        }
        ++p;
    }
    value = v;
    return *p == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) usage();
    const std::string_view mode = argv[1];
    std::uint64_t n = 0, seed = 1;
    if (!parseRowCount(argv[2], n) || n > 2000000000ULL) usage();
    if (argc == 4 && !parseRowCount(argv[3], seed)) usage();
    const auto rows = static_cast<std::uint32_t>(n);

    Writer out(STDOUT_FILENO);
    if (mode == "homblk") {
        Rng rng(seed);
        writeHomBlk(rearrangedOrder(rows, rng), seed, out);
    } else if (mode == "worst") {
        Rng rng(seed);
        writeHomBlk(worstOrder(rows, rng), seed, out);
    } else if (mode == "progressive") {
        writeBackbone(rows, seed, true, out);
    } else if (mode == "mauve") {
        writeBackbone(rows, seed, false, out);
    } else if (mode == "tsv") {
        writeTsv(rows, seed, out);
    } else if (mode == "draft-genome") {
        writeDraftGenome(rows, seed, out);
    } else if (mode == "draft-backbone") {
        writeDraftBackbone(rows, seed, out);
    } else {
        usage();
    }
    out.flush();
    return 0;
}
