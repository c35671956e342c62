#include "mapper.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <minimap.h>

namespace spine::align {

namespace {

struct BufferDeleter {
    void operator()(mm_tbuf_t* b) const { mm_tbuf_destroy(b); }
};

// One hit of minimap2 as gap-free runs in the coordinates of the two genomes:
// the target (genome 1) forward from rs, the query (genome 2) forward from qs
// or, on the reverse strand, backward from qe.
Alignment toAlignment(const mm_reg1_t& r, std::int64_t tOffset, std::int64_t qOffset) {
    Alignment a;
    a.reverse = r.rev != 0;
    a.score = r.p->dp_score;
    std::int64_t tp = r.rs, qp = a.reverse ? r.qe : r.qs;
    for (std::uint32_t i = 0; i < r.p->n_cigar; ++i) {
        const std::uint32_t op = r.p->cigar[i] & 0xf;
        const std::int64_t n = r.p->cigar[i] >> 4;
        switch (op) {
            case MM_CIGAR_MATCH:
            case MM_CIGAR_EQ_MATCH:
            case MM_CIGAR_X_MISMATCH: {
                const std::int64_t qa = a.reverse ? qp - n : qp;
                if (n > 0) a.runs.push_back(Run{tOffset + tp, qOffset + qa, n});
                tp += n;
                qp += a.reverse ? -n : n;
                break;
            }
            case MM_CIGAR_INS:
                qp += a.reverse ? -n : n;
                break;
            case MM_CIGAR_DEL:
            case MM_CIGAR_N_SKIP:
                tp += n;
                break;
            default:
                break;
        }
    }
    return a;
}

}  // namespace

std::vector<Query> untakenStretches(const Genome& g2, const IntervalSet& taken, std::int64_t minLength) {
    std::vector<Query> out;
    std::vector<std::pair<std::int64_t, std::int64_t>> parts;
    for (std::size_t i = 0; i < g2.records.size(); ++i) {
        const Record& r = g2.records[i];
        parts.clear();
        taken.freeParts(r.offset, r.offset + r.length, parts);
        for (auto [a, b] : parts)
            if (b - a >= minLength) out.push_back(Query{i, a - r.offset, b - r.offset});
    }
    return out;
}

struct Mapper::State {
    mm_idxopt_t io{};
    mm_mapopt_t mo{};
    mm_idx_t* mi = nullptr;
    ~State() {
        if (mi) mm_idx_destroy(mi);
    }
};

Mapper::Mapper() : s_(std::make_unique<State>()) {}
Mapper::~Mapper() = default;

bool Mapper::init(const Genome& g1, const MapSettings& settings, std::string* error) {
    mm_verbose = 1;  // errors only: minimap2 would otherwise report progress on stderr
    if (s_->mi) {
        mm_idx_destroy(s_->mi);
        s_->mi = nullptr;
    }
    const bool own = settings.preset == "near" || settings.preset == "distant" || settings.preset == "leftover" ||
                     settings.preset == "self";
    mm_set_opt(nullptr, &s_->io, &s_->mo);
    if (mm_set_opt(own ? "asm20" : settings.preset.c_str(), &s_->io, &s_->mo) != 0) {
        *error = "unknown preset '" + settings.preset + "'";
        return false;
    }
    if (own) {
        // asm20 scores a match 1 and a mismatch 4: at 20% divergence an
        // alignment gains nothing per base, minimap2 drops it as it goes and
        // tries again piece by piece, and genomes 20% apart come out with
        // nothing aligned after a long search. Matches scored 2 (with cheaper
        // gaps) keep an alignment rising up to a third of the bases differing;
        // a stretch of unrelated sequence (three bases in four differ) still
        // stops it within a few hundred bases. The least score an alignment
        // must reach stays at 200 matches: a lower floor lets 100 bp pieces of
        // repeats through as hits of their own (E. coli 536 against DH1 gained
        // a dozen such reverse rows). An alignment stops where its score falls
        // by 100 matches below its best (near) or 200 (distant): the first
        // keeps a 200 bp inversion apart (minimap2's t-inv/q-inv pair), the
        // second carries alignments of distant genomes over short stretches
        // that differ more than the rest.
        s_->mo.a = 2;
        s_->mo.b = 4;
        s_->mo.q = 4;
        s_->mo.e = 2;
        s_->mo.q2 = 24;
        s_->mo.e2 = 1;
        s_->mo.zdrop = settings.preset == "near" ? 200 : 400;
        s_->mo.zdrop_inv = 200;
        s_->mo.min_dp_max = 400;
        if (settings.preset == "distant") {
            // Words of 19 bases survive unchanged at 30% divergence once in
            // 900 and leave most genes without a chain; words of 13 every 100
            // bases, and with a minimizer in every 5 bases a chain holds a
            // seed every few hundred bases, which also keeps the alignment
            // between two seeds (quadratic in their distance) short.
            s_->io.k = 13;
            s_->io.w = 5;
        }
        if (settings.preset == "self") {
            // A genome against itself, to find its repeat copies: each query
            // is a whole record of the index under its own name, so that
            // minimap2 skips the seeds of every base facing itself
            // (MM_F_NO_DIAG) and chains only the copies. A copy of a family
            // of n overlaps n - 1 chains on the query: all are kept, whatever
            // their score against the best.
            s_->mo.flag |= MM_F_NO_DIAG;
            s_->mo.pri_ratio = 0.0f;
            s_->mo.best_n = 1000;
        }
        if (settings.preset == "leftover") {
            // Only what is left of genome 1 is indexed: words of 11 bases, a
            // minimizer in every 3, find pieces 30% apart that hold no
            // unchanged word of 13 in a minimizer's place.
            s_->io.k = 11;
            s_->io.w = 3;
            s_->mo.min_dp_max = 200;
        }
    }
    s_->mo.flag |= MM_F_CIGAR;
    // The assembly presets chain across indels of up to 100 kb. Between two
    // genomes that span swallows what lies between two collinear stretches:
    // an inversion or a moved segment inside it becomes a secondary hit and is
    // dropped, and the alignment over the gap fills large matrices (E. coli
    // 536 against DH1: 650 MB). Chains that stop at 1 kb indels keep those
    // pieces as hits of their own, in a fifth of the memory and half the time.
    s_->mo.bw_long = s_->mo.bw;

    std::vector<const char*> seqs, names;
    for (std::size_t i = 0; i < g1.records.size(); ++i) {
        seqs.push_back(g1.sequences[i].c_str());
        names.push_back(g1.records[i].name.c_str());
    }
    s_->mi = mm_idx_str(s_->io.w, s_->io.k, 0, s_->io.bucket_bits, static_cast<int>(seqs.size()), seqs.data(),
                        names.data());
    if (!s_->mi) {
        *error = "minimap2 could not index " + g1.path;
        return false;
    }
    mm_mapopt_update(&s_->mo, s_->mi);
    g1_ = &g1;
    threads_ = std::max(1, settings.threads);
    return true;
}

template <class Each>
void Mapper::forEachHit(const Genome& g2, const std::vector<Query>& queries, bool align, Each each) const {
    mm_mapopt_t mo = s_->mo;
    if (!align) mo.flag &= ~static_cast<std::int64_t>(MM_F_CIGAR);
    std::atomic<std::size_t> next{0};
    auto worker = [&]() {
        std::unique_ptr<mm_tbuf_t, BufferDeleter> buf(mm_tbuf_init());
        for (std::size_t i; (i = next++) < queries.size();) {
            const Query& q = queries[i];
            if (q.to <= q.from) continue;
            const char* seq = g2.sequences[q.record].data() + q.from;
            int n = 0;
            mm_reg1_t* regs = mm_map(s_->mi, static_cast<int>(q.to - q.from), seq, &n, buf.get(), &mo,
                                     g2.records[q.record].name.c_str());
            for (int j = 0; j < n; ++j) {
                each(i, regs[j]);
                std::free(regs[j].p);
            }
            std::free(regs);
        }
    };
    const int nt = std::max(1, std::min<int>(threads_, static_cast<int>(queries.size())));
    std::vector<std::thread> pool;
    for (int t = 1; t < nt; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
}

std::vector<std::vector<Mapper::Chain>> Mapper::chainEach(const Genome& g2, const std::vector<Query>& queries) const {
    std::vector<std::vector<Chain>> out(queries.size());
    forEachHit(g2, queries, false, [&](std::size_t i, const mm_reg1_t& r) {
        const std::int64_t t = g1_->records[static_cast<std::size_t>(r.rid)].offset;
        const std::int64_t q = g2.records[queries[i].record].offset + queries[i].from;
        out[i].push_back(Chain{t + r.rs, t + r.re, q + r.qs, q + r.qe, r.rev != 0, r.cnt});
    });
    return out;
}

int Mapper::chainIdentity(const Mapper::Chain& c) const {
    // As in estimateDivergence: a k-mer is a minimizer about 2/(w+1) of the
    // time, and the share of them that are seeds is the chance that k bases
    // in a row are alike.
    const double span = static_cast<double>(std::max(c.t1 - c.t0, c.q1 - c.q0));
    if (span <= 0 || c.seeds <= 0) return 0;
    const double survive = std::min(1.0, c.seeds * (s_->io.w + 1) / 2.0 / span);
    return static_cast<int>(std::lround(1000 * std::pow(survive, 1.0 / s_->io.k)));
}

std::vector<Alignment> Mapper::map(const Genome& g2, const std::vector<Query>& queries) const {
    std::vector<Alignment> out;
    for (auto& h : mapEach(g2, queries))
        for (auto& a : h) out.push_back(std::move(a));
    return out;
}

std::vector<std::vector<Alignment>> Mapper::mapEach(const Genome& g2, const std::vector<Query>& queries) const {
    // Each query keeps its hits apart so that the result does not depend on
    // which thread finished first.
    std::vector<std::vector<Alignment>> hits(queries.size());
    forEachHit(g2, queries, true, [&](std::size_t i, const mm_reg1_t& r) {
        if (!r.p) return;
        const Query& q = queries[i];
        hits[i].push_back(toAlignment(r, g1_->records[static_cast<std::size_t>(r.rid)].offset,
                                      g2.records[q.record].offset + q.from));
    });
    return hits;
}

Mapper::Estimate Mapper::estimateDivergence(const Genome& g2) const {
    // Up to 40 windows of 5 kb, evenly spread over genome 2 (200 kb at most:
    // a few per cent of the time of the alignment), each within one record.
    constexpr std::int64_t kWindow = 5000, kWindows = 40;
    const std::int64_t n = std::clamp<std::int64_t>(g2.length / kWindow, 1, kWindows);
    std::vector<Query> sample;
    for (std::int64_t k = 0; k < n; ++k) {
        const std::int64_t at = (2 * k + 1) * (g2.length / (2 * n));
        auto rec = std::upper_bound(g2.records.begin(), g2.records.end(), at,
                                    [](std::int64_t x, const Record& r) { return x < r.offset; });
        const std::size_t ri = static_cast<std::size_t>(rec - g2.records.begin()) - 1;
        const Record& r = g2.records[ri];
        const std::int64_t to = std::min(r.length, std::max(at - r.offset + kWindow / 2, kWindow));
        const std::int64_t from = std::max<std::int64_t>(0, to - kWindow);
        if (sample.empty() || sample.back().record != ri || sample.back().to <= from)
            sample.push_back(Query{ri, from, to});
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> seeds(sample.size());  // (seeds, span) per window
    forEachHit(g2, sample, false, [&](std::size_t i, const mm_reg1_t& r) {
        if (r.id != r.parent) return;  // secondary chains: repeats
        seeds[i].first += r.cnt;
        seeds[i].second += r.qe - r.qs;
    });
    double found = 0, span = 0, windows = 0;
    for (const Query& q : sample) windows += static_cast<double>(q.to - q.from);
    for (auto [c, s] : seeds) {
        found += static_cast<double>(c);
        span += static_cast<double>(s);
    }
    Estimate e;
    if (span <= 0) return e;
    e.covered = windows > 0 ? std::min(1.0, span / windows) : 0;
    // A word of k bases is a minimizer of its stretch about 2/(w+1) of the
    // time; where the genomes share it, it is a seed of the chain. The share
    // of the minimizers that are seeds is the chance that k bases in a row are
    // unchanged, (1 - divergence)^k.
    const double survive = std::min(1.0, found * (s_->io.w + 1) / 2.0 / span);
    e.divergence = 1 - std::pow(survive, 1.0 / s_->io.k);
    return e;
}

}  // namespace spine::align
