#include "mapper.hpp"

#include <algorithm>
#include <atomic>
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
    mm_set_opt(nullptr, &s_->io, &s_->mo);
    if (mm_set_opt(settings.preset.c_str(), &s_->io, &s_->mo) != 0) {
        *error = "unknown preset '" + settings.preset + "'";
        return false;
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

std::vector<Alignment> Mapper::map(const Genome& g2, const std::vector<Query>& queries) const {
    // Each query keeps its hits apart so that the result does not depend on
    // which thread finished first.
    std::vector<std::vector<Alignment>> hits(queries.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&]() {
        std::unique_ptr<mm_tbuf_t, BufferDeleter> buf(mm_tbuf_init());
        for (std::size_t i; (i = next++) < queries.size();) {
            const Query& q = queries[i];
            const Record& rec = g2.records[q.record];
            if (q.to <= q.from) continue;
            const char* seq = g2.sequences[q.record].data() + q.from;
            int n = 0;
            mm_reg1_t* regs = mm_map(s_->mi, static_cast<int>(q.to - q.from), seq, &n, buf.get(), &s_->mo,
                                     rec.name.c_str());
            for (int j = 0; j < n; ++j) {
                if (!regs[j].p) continue;
                hits[i].push_back(toAlignment(regs[j], g1_->records[static_cast<std::size_t>(regs[j].rid)].offset,
                                              rec.offset + q.from));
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
    std::vector<Alignment> out;
    for (auto& h : hits)
        for (auto& a : h) out.push_back(std::move(a));
    return out;
}

}  // namespace spine::align
