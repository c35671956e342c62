#include "repeats.hpp"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <numeric>
#include <utility>

#include "mapper.hpp"

namespace spine::align {

namespace {

// Copies and families as a union-find over the merged stretches, each with
// its strand against its set's root.
struct Families {
    std::vector<std::size_t> parent;
    std::vector<bool> flip;  // against the parent

    explicit Families(std::size_t n) : parent(n), flip(n, false) { std::iota(parent.begin(), parent.end(), 0); }
    std::pair<std::size_t, bool> root(std::size_t x) {
        bool f = false;
        std::size_t r = x;
        while (parent[r] != r) {
            f = f != flip[r];
            r = parent[r];
        }
        // Path compression, keeping each node's strand against the root.
        bool g = f;
        while (parent[x] != r) {
            const std::size_t next = parent[x];
            const bool nextFlip = g != flip[x];
            parent[x] = r;
            flip[x] = g;
            x = next;
            g = nextFlip;
        }
        return {r, f};
    }
    // a and b lie on opposite strands when reverse.
    void join(std::size_t a, std::size_t b, bool reverse) {
        const auto [ra, fa] = root(a);
        const auto [rb, fb] = root(b);
        if (ra == rb) return;  // a palindrome's strands may disagree: the first join holds
        // Keep the earlier stretch as the root, so that a family's strands
        // are read against its first copy.
        if (ra < rb) {
            parent[rb] = ra;
            flip[rb] = (fa != fb) != reverse;
        } else {
            parent[ra] = rb;
            flip[ra] = (fa != fb) != reverse;
        }
    }
};

struct Hit {
    std::int64_t a0, a1, b0, b1;  // target and query stretches, half-open
    bool reverse;
    int identity;  // thousandths
};

// Chains of a self-mapping that show two copies: long enough and alike
// enough. A chain that overlaps itself lies in a tandem array: its units lie
// end to end, and an aligner pairs them out of order (two units that trade
// places read as a moved segment) when they are kMinCopy or longer; shorter
// periods (microsatellites, low complexity) shift an alignment by a few bases
// at most and are no copies.
std::vector<Hit> copyHits(const Mapper& mapper, const std::vector<std::vector<Mapper::Chain>>& chains) {
    std::vector<Hit> out;
    for (const auto& each : chains)
        for (const Mapper::Chain& c : each) {
            Hit h{c.t0, c.t1, c.q0, c.q1, c.reverse, 0};
            if (h.a1 - h.a0 < repeats::kMinCopy || h.b1 - h.b0 < repeats::kMinCopy) continue;
            if (h.a0 < h.b1 && h.b0 < h.a1 && (h.reverse || std::abs(h.a0 - h.b0) < repeats::kMinCopy)) continue;
            h.identity = mapper.chainIdentity(c);
            if (h.identity < repeats::kMinIdentity) continue;
            out.push_back(h);
        }
    return out;
}

// The k-mers that stand for a genome: every k-mer whose hash falls in a fixed
// 1/kSample of the hash space. Unlike the minimizers of a window, whether a
// k-mer is sampled depends on the k-mer alone, so two copies of a repeat are
// sampled alike wherever they lie. A k-mer and its reverse complement count as
// one (the lesser code), so copies on either strand meet.
constexpr int kMerLength = 17;
constexpr std::uint64_t kSample = 8;
// Between two sampled k-mers of one copy lie about kSample bases at 99%
// identity and a few tens at 90% (one 17-mer in five survives); a copy is a
// run of repeated samples with gaps of at most kMaxSampleGap.
constexpr std::int64_t kMaxSampleGap = 150;
// A k-mer that occurs more often than this is a run of low complexity.
constexpr std::uint32_t kMaxOccurrences = 1000;

std::uint64_t mix(std::uint64_t x) {  // an invertible 64-bit hash (splitmix64's finaliser)
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Stretches of g (positions along its records laid end to end, half-open)
// where k-mers that occur twice or more in g lie close together: the places
// where copies of a repeat may lie, padded by kPad on each side and merged.
std::vector<std::pair<std::int64_t, std::int64_t>> candidateStretches(const Genome& g) {
    constexpr std::int64_t kPad = 300;
    struct Sample {
        std::uint64_t hash;
        std::int64_t at;
    };
    std::vector<Sample> samples;  // in genome order
    samples.reserve(static_cast<std::size_t>(g.length / static_cast<std::int64_t>(kSample) + 16));
    static constexpr auto kCode = [] {
        std::array<std::uint8_t, 256> t{};
        t.fill(4);
        t['A'] = t['a'] = 0;
        t['C'] = t['c'] = 1;
        t['G'] = t['g'] = 2;
        t['T'] = t['t'] = t['U'] = t['u'] = 3;
        return t;
    }();
    const std::uint64_t mask = (std::uint64_t{1} << (2 * kMerLength)) - 1;
    const int shift = 2 * (kMerLength - 1);
    for (std::size_t i = 0; i < g.records.size(); ++i) {
        const std::string& seq = g.sequences[i];
        std::uint64_t fwd = 0, rev = 0;
        int valid = 0;
        for (std::size_t p = 0; p < seq.size(); ++p) {
            const std::uint64_t c = kCode[static_cast<unsigned char>(seq[p])];
            if (c > 3) {  // an ambiguous base breaks every k-mer over it
                valid = 0;
                continue;
            }
            fwd = ((fwd << 2) | c) & mask;
            rev = (rev >> 2) | ((3 - c) << shift);
            if (++valid < kMerLength || fwd == rev) continue;  // a palindrome has no strand
            const std::uint64_t h = mix(std::min(fwd, rev));
            if (h % kSample != 0) continue;
            samples.push_back(Sample{h, g.records[i].offset + static_cast<std::int64_t>(p) + 1 - kMerLength});
        }
    }
    // Equal k-mers side by side: a radix sort on the hash's upper 32 bits, 16
    // bits a pass (random lookups in a table of a million counts cost more);
    // the few runs that share them but differ below are sorted whole next.
    {
        std::vector<Sample> buffer(samples.size());
        std::vector<std::uint32_t> count(std::size_t{1} << 16);
        for (int pass = 0; pass < 2; ++pass) {
            const int by = 32 + 16 * pass;
            std::fill(count.begin(), count.end(), 0);
            for (const Sample& x : samples) ++count[(x.hash >> by) & 0xffff];
            std::uint32_t sum = 0;
            for (std::uint32_t& c : count) sum += std::exchange(c, sum);
            for (const Sample& x : samples) buffer[count[(x.hash >> by) & 0xffff]++] = x;
            samples.swap(buffer);
        }
    }
    for (std::size_t a = 0, b = 0; a < samples.size(); a = b) {
        while (b < samples.size() && samples[b].hash >> 32 == samples[a].hash >> 32) ++b;
        if (b - a > 1)
            std::sort(samples.begin() + static_cast<std::ptrdiff_t>(a), samples.begin() + static_cast<std::ptrdiff_t>(b),
                      [](const Sample& x, const Sample& y) { return x.hash < y.hash; });
    }
    std::vector<std::int64_t> repeated;
    for (std::size_t a = 0, b = 0; a < samples.size(); a = b) {
        while (b < samples.size() && samples[b].hash == samples[a].hash) ++b;
        if (b - a >= 2 && b - a <= kMaxOccurrences)
            for (std::size_t k = a; k < b; ++k) repeated.push_back(samples[k].at);
    }
    std::sort(repeated.begin(), repeated.end());
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    // Runs of at least three repeated samples spanning kMinCopy / 3 or more:
    // a copy of kMinCopy bases holds them at 90% identity and above, chance
    // repeats of 17 bases stand alone.
    for (std::size_t a = 0, b = 0; a < repeated.size(); a = b) {
        b = a + 1;
        while (b < repeated.size() && repeated[b] - repeated[b - 1] <= kMaxSampleGap) ++b;
        if (b - a < 3 || repeated[b - 1] + kMerLength - repeated[a] < repeats::kMinCopy / 3) continue;
        const std::int64_t from = std::max<std::int64_t>(0, repeated[a] - kPad);
        const std::int64_t to = std::min(g.length, repeated[b - 1] + kMerLength + kPad);
        if (!out.empty() && from <= out.back().second) out.back().second = std::max(out.back().second, to);
        else out.emplace_back(from, to);
    }
    return out;
}

}  // namespace

SelfIndex::SelfIndex() = default;
SelfIndex::~SelfIndex() = default;

bool SelfIndex::init(const Genome& g, int threads, std::string* error) {
    genome_ = &g;
    pieces_ = Genome{};
    pieces_.path = g.path;
    // Only the stretches where repeated k-mers gather are indexed and mapped
    // against one another: a few per cent of a bacterial genome, at a tenth of
    // the cost of mapping the whole genome against itself.
    for (auto [from, to] : candidateStretches(g)) {
        auto rec = std::upper_bound(g.records.begin(), g.records.end(), from,
                                    [](std::int64_t x, const Record& r) { return x < r.offset; });
        // A stretch that runs over a record's end is cut there.
        for (std::size_t ri = static_cast<std::size_t>(rec - g.records.begin()) - 1;
             ri < g.records.size() && g.records[ri].offset < to; ++ri) {
            const Record& r = g.records[ri];
            const std::int64_t a = std::max(from, r.offset), b = std::min(to, r.offset + r.length);
            if (b - a < repeats::kMinCopy) continue;
            Record p;
            // A space never ends up in a record's name (a FASTA name ends at
            // the first), so no record of another genome can pass for a
            // piece and have its seeds skipped as lying on the diagonal.
            p.name = "piece " + std::to_string(pieces_.records.size() + 1);
            p.length = b - a;
            p.offset = a;
            pieces_.records.push_back(p);
            pieces_.sequences.push_back(
                g.sequences[ri].substr(static_cast<std::size_t>(a - r.offset), static_cast<std::size_t>(b - a)));
            pieces_.length += p.length;
        }
    }
    mapper_ = std::make_unique<Mapper>();
    if (pieces_.records.empty()) return true;
    return mapper_->init(pieces_, MapSettings{"self", threads}, error);
}

GenomeCopies SelfIndex::copies() const {
    GenomeCopies out;
    if (pieces_.records.empty()) return out;
    std::vector<Query> queries;
    for (std::size_t i = 0; i < pieces_.records.size(); ++i)
        queries.push_back(Query{i, 0, pieces_.records[i].length});
    const std::vector<Hit> hits = copyHits(*mapper_, mapper_->chainEach(pieces_, queries));

    // The stretches both sides of every hit cover, merged where they overlap.
    std::vector<std::pair<std::int64_t, std::int64_t>> sides;
    for (const Hit& h : hits) {
        sides.emplace_back(h.a0, h.a1);
        sides.emplace_back(h.b0, h.b1);
    }
    std::sort(sides.begin(), sides.end());
    for (const auto& [a, b] : sides) {
        if (!out.copies.empty() && a < out.copies.back().to) out.copies.back().to = std::max(out.copies.back().to, b);
        else out.copies.push_back(GenomeCopies::Copy{a, b, 0, false, 0});
    }
    auto copyAt = [&](std::int64_t p) {
        const auto it = std::upper_bound(out.copies.begin(), out.copies.end(), p,
                                         [](std::int64_t x, const GenomeCopies::Copy& c) { return x < c.from; });
        return static_cast<std::size_t>(it - out.copies.begin()) - 1;
    };
    Families fam(out.copies.size());
    for (const Hit& h : hits) {
        const std::size_t a = copyAt(h.a0), b = copyAt(h.b0);
        fam.join(a, b, h.reverse);
        out.copies[a].identity = std::max(out.copies[a].identity, h.identity);
        out.copies[b].identity = std::max(out.copies[b].identity, h.identity);
    }
    std::vector<std::int64_t> number(out.copies.size(), -1);
    for (std::size_t i = 0; i < out.copies.size(); ++i) {
        const auto [r, f] = fam.root(i);
        if (number[r] < 0) number[r] = out.families++;
        out.copies[i].family = static_cast<std::uint32_t>(number[r]);
        out.copies[i].reverse = f;
    }
    return out;
}

std::vector<std::int64_t> SelfIndex::matchFamilies(const Genome& otherGenome, const GenomeCopies& other,
                                                   const GenomeCopies& mine) const {
    std::vector<std::int64_t> out(other.families, -1);
    if (pieces_.records.empty() || other.copies.empty() || mine.copies.empty()) return out;
    // The longest copy of each of other's families, as a stretch of its record.
    std::vector<std::int64_t> longest(other.families, -1);
    for (std::size_t i = 0; i < other.copies.size(); ++i) {
        const auto& c = other.copies[i];
        if (longest[c.family] < 0 ||
            c.to - c.from > other.copies[static_cast<std::size_t>(longest[c.family])].to -
                                other.copies[static_cast<std::size_t>(longest[c.family])].from)
            longest[c.family] = static_cast<std::int64_t>(i);
    }
    std::vector<Query> queries;
    std::vector<std::uint32_t> familyOfQuery;
    for (std::uint32_t f = 0; f < other.families; ++f) {
        const auto& c = other.copies[static_cast<std::size_t>(longest[f])];
        const auto rec = std::upper_bound(otherGenome.records.begin(), otherGenome.records.end(), c.from,
                                          [](std::int64_t x, const Record& r) { return x < r.offset; });
        const std::size_t ri = static_cast<std::size_t>(rec - otherGenome.records.begin()) - 1;
        const std::int64_t o = otherGenome.records[ri].offset;
        queries.push_back(Query{ri, c.from - o, c.to - o});
        familyOfQuery.push_back(f);
    }
    // The queries are pieces of another genome: none is a record of this
    // index under its own name, so no seed is skipped as lying on the diagonal.
    const auto chains = mapper_->chainEach(otherGenome, queries);
    for (std::size_t k = 0; k < chains.size(); ++k) {
        std::int64_t bestBases = 0;
        for (const Mapper::Chain& c : chains[k]) {
            if (c.t1 - c.t0 < repeats::kMinCopy || mapper_->chainIdentity(c) < repeats::kMinIdentity) continue;
            // This genome's copy that the chain overlaps most.
            auto it = std::upper_bound(mine.copies.begin(), mine.copies.end(), c.t0,
                                       [](std::int64_t x, const GenomeCopies::Copy& y) { return x < y.from; });
            if (it != mine.copies.begin()) --it;
            for (; it != mine.copies.end() && it->from < c.t1; ++it) {
                const std::int64_t overlap = std::min(c.t1, it->to) - std::max(c.t0, it->from);
                if (overlap > bestBases && 2 * overlap >= c.t1 - c.t0) {
                    bestBases = overlap;
                    out[familyOfQuery[k]] = it->family;
                }
            }
        }
    }
    return out;
}

repeats::Table repeatTable(const Genome& g1, const GenomeCopies& c1, const Genome& g2, const GenomeCopies& c2,
                           const std::vector<std::int64_t>& familyOf2In1) {
    repeats::Table t;
    for (const Record& r : g1.records) t.records.push_back(repeats::RecordInfo{1, r.name, r.length});
    for (const Record& r : g2.records) t.records.push_back(repeats::RecordInfo{2, r.name, r.length});
    // Family numbers: genome 1's in the order of their first copy, then
    // genome 2's that match none of genome 1's.
    std::vector<std::uint32_t> number1(c1.families, 0), number2(c2.families, 0);
    std::uint32_t next = 0;
    for (const auto& c : c1.copies)
        if (number1[c.family] == 0) number1[c.family] = ++next;
    for (const auto& c : c2.copies) {
        if (number2[c.family] != 0) continue;
        const std::int64_t in1 = c.family < familyOf2In1.size() ? familyOf2In1[c.family] : -1;
        number2[c.family] = in1 >= 0 ? number1[static_cast<std::size_t>(in1)] : ++next;
    }
    auto add = [&](int genome, const Genome& g, const GenomeCopies& cs, const std::vector<std::uint32_t>& number) {
        std::vector<std::uint32_t> count(cs.families, 0);
        for (const auto& c : cs.copies) ++count[c.family];
        for (const auto& c : cs.copies) {
            // A tandem array's units overlap the chains that pair them and
            // merge into one stretch: a family of one line, whose copies are
            // its units (two at least).
            if (count[c.family] < 2) count[c.family] = 2;
            const auto rec = std::upper_bound(g.records.begin(), g.records.end(), c.from,
                                              [](std::int64_t x, const Record& r) { return x < r.offset; });
            const Record& r = *(rec - 1);
            // A copy that runs over a record's end is cut there: the table
            // gives positions within one record.
            repeats::Copy out;
            out.genome = genome;
            out.record = r.name;
            out.start = c.from - r.offset + 1;
            out.end = std::min(c.to, r.offset + r.length) - r.offset;
            out.reverse = c.reverse;
            out.family = number[c.family];
            out.copies = count[c.family];
            out.identity = c.identity;
            t.copies.push_back(std::move(out));
        }
    };
    add(1, g1, c1, number1);
    add(2, g2, c2, number2);
    return t;
}

}  // namespace spine::align

