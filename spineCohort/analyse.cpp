#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>

#include <unistd.h>

#include "arrangement.hpp"
#include "backbone.hpp"
#include "decimal.hpp"
#include "lines.hpp"
#include "model.hpp"
#include "repeattable.hpp"
#include "report.hpp"
#include "text.hpp"

namespace spine::cohort {

namespace {

using arrangement::SignedOrder;

// An aligned row of one pair: reference a..b, genome c..d (oriented
// coordinates, c <= d), reversed or not, the genome's record and the
// reference's record, and its collinear block once those are found.
struct Row {
    std::int64_t a = 0, b = 0, c = 0, d = 0;
    bool reverse = false;
    std::uint32_t record = 0, refRecord = 0;
    std::uint32_t block = 0;
};

struct Reference {
    const Input* in = nullptr;
    std::int64_t L = 0;
    bool circular = true;  // one record: its last base is next to its first
    std::uint32_t recordAt(std::int64_t pos) const {
        const auto& r = in->records;
        std::size_t lo = 0, hi = r.size();
        while (hi - lo > 1) {
            const std::size_t mid = (lo + hi) / 2;
            if (r[mid].offset < pos) lo = mid;
            else hi = mid;
        }
        return static_cast<std::uint32_t>(lo);
    }
};

std::int64_t wrapPos(std::int64_t p, std::int64_t L) {
    while (p > L) p -= L;
    while (p < 1) p += L;
    return p;
}

// ---------------------------------------------------------------- reading

bool readPairMap(const PairSource& p, std::vector<orientmap::Entry>& entries, Output& err) {
    orientmap::Problem problem;
    bool ok;
    if (p.mapText) {
        LineReader r(*p.mapText);
        ok = orientmap::readMap(r, entries, problem);
    } else {
        ok = orientmap::readMapFile(p.mapPath().c_str(), entries, problem);
    }
    if (!ok) orientmap::reportMapProblem(err, kProgram, p.mapPath(), problem);
    return ok;
}

// One pair's repeat table as the analysis uses it: the genome's copies where
// spineOrient laid the genome out (the oriented backbone's coordinates), and
// the families the reference holds too (the table numbers genome 1's families
// first, from genome 1 alone, so every pair's table gives them one number).
struct PairRepeats {
    repeats::Table table;     // as read (emptied once the reference's copies are gathered)
    repeats::Table oriented;  // genome 2's copies at oriented positions, one record
    repeats::Mask genome;
    std::set<std::uint32_t> referenceFamilies;
};

// Reads a pair's repeat table and checks that it is one of the reference and
// this genome (the records of the reference and of the pair's map).
bool readPairRepeats(const PairSource& p, const Input& in, const GenomeView& g, PairRepeats& rep, Output& err) {
    const std::string path = p.repeatsPath();
    repeats::Problem problem;
    const bool ok = p.repeatsText ? repeats::readTableText(*p.repeatsText, rep.table, problem)
                                  : repeats::readTableFile(path.c_str(), rep.table, problem);
    if (!ok) {
        repeats::reportProblem(err, kProgram, path, problem);
        return false;
    }
    std::vector<repeats::RecordInfo> refRecords, genomeRecords;
    for (const RefRecord& r : in.records) refRecords.push_back(repeats::RecordInfo{1, r.name, r.length});
    // The map's records in the order of the genome's file, as the table lists them.
    std::vector<const orientmap::Entry*> fileOrder;
    for (const orientmap::Entry& e : g.records) fileOrder.push_back(&e);
    std::sort(fileOrder.begin(), fileOrder.end(),
              [](const orientmap::Entry* x, const orientmap::Entry* y) { return x->originalStart < y->originalStart; });
    for (const orientmap::Entry* e : fileOrder) genomeRecords.push_back(repeats::RecordInfo{2, e->name, e->length});
    std::string why = repeats::checkRecords(rep.table, 1, refRecords);
    if (!why.empty()) {
        why += " (genome 1 is the reference " + in.referenceName + ")";
    } else {
        why = repeats::checkRecords(rep.table, 2, genomeRecords);
        if (!why.empty()) why += " (genome 2 is " + g.name + ", whose records " + p.mapPath() + " lists)";
    }
    if (!why.empty()) {
        reportFileProblem(err, kProgram, path, why);
        return false;
    }
    std::map<std::string_view, const orientmap::Entry*> byName;
    for (const orientmap::Entry& e : g.records) byName.emplace(e.name, &e);
    rep.oriented.records.push_back(repeats::RecordInfo{2, "", g.length});
    for (const repeats::Copy& c : rep.table.copies) {
        if (c.genome == 1) {
            rep.referenceFamilies.insert(c.family);
            continue;
        }
        const orientmap::Entry& e = *byName.at(c.record);
        repeats::Copy o = c;
        o.record.clear();
        // A turned record reads backwards: its copies' ends swap and mirror.
        o.start = e.turned ? e.newStart + e.length - c.end : e.newStart + c.start - 1;
        o.end = o.start + (c.end - c.start);
        o.reverse = c.reverse != e.turned;
        rep.oriented.copies.push_back(std::move(o));
    }
    rep.genome = repeats::Mask(rep.oriented, 2);
    return true;
}

// Reads one pair's oriented backbone into rows (sorted by reference start)
// and its map into the genome's records.
bool readPair(const PairSource& p, const Reference& ref, GenomeView& g, std::vector<Row>& rows, Output& err) {
    if (!readPairMap(p, g.records, err)) return false;
    std::sort(g.records.begin(), g.records.end(),
              [](const orientmap::Entry& x, const orientmap::Entry& y) { return x.newStart < y.newStart; });
    g.length = 0;
    for (const orientmap::Entry& e : g.records) g.length += e.length;
    g.draft = g.records.size() > 1;

    const std::string path = p.backbonePath();
    std::string fileText;
    std::string_view text;
    if (p.backboneText) {
        text = *p.backboneText;
    } else {
        const int fd = openInput(path.c_str());
        if (fd < 0) {
            reportOpenError(err, kProgram, path, errno);
            return false;
        }
        const int e = readAll(fd, fileText);
        ::close(fd);
        if (e != 0) {
            reportReadError(err, kProgram, path, e);
            return false;
        }
        text = fileText;
    }
    LineReader in(text);
    std::string_view line;
    rows.clear();
    while (in.next(line) == LineReader::Status::Line) {
        if (backbone::isHeader(line)) continue;
        backbone::Row r;
        std::string_view f[4];
        const backbone::RowCheck check = backbone::parseRow(line, r, f);
        if (check.fault != backbone::RowCheck::Fault::None) {
            backbone::reportBadRow(err, kProgram, path, in.lineNumber(), check, r);
            return false;
        }
        if (!backbone::hasGenome1(r) || !backbone::hasGenome2(r)) continue;
        const std::uint64_t ends1[2] = {magnitude(r.l1), magnitude(r.r1)}, ends2[2] = {magnitude(r.l2), magnitude(r.r2)};
        for (std::uint64_t v : ends1) {
            if (v > static_cast<std::uint64_t>(ref.L)) {
                reportLineProblem(err, kProgram, path, in.lineNumber(),
                                  "genome-1 position " + std::to_string(v) + " lies beyond the reference " +
                                      ref.in->referenceName + " (" + std::to_string(ref.L) +
                                      " bp): this pair was aligned against another genome");
                return false;
            }
        }
        for (std::uint64_t v : ends2) {
            if (v > static_cast<std::uint64_t>(g.length)) {
                reportLineProblem(err, kProgram, path, in.lineNumber(),
                                  "genome-2 position " + std::to_string(v) + " lies beyond the " +
                                      std::to_string(g.length) + " bp of the records in " + p.mapPath());
                return false;
            }
        }
        Row row;
        row.a = static_cast<std::int64_t>(std::min(ends1[0], ends1[1]));
        row.b = static_cast<std::int64_t>(std::max(ends1[0], ends1[1]));
        row.c = static_cast<std::int64_t>(std::min(ends2[0], ends2[1]));
        row.d = static_cast<std::int64_t>(std::max(ends2[0], ends2[1]));
        row.reverse = (r.l1 < 0) != (r.l2 < 0);
        // The record that holds the row's genome-2 start.
        const auto it = std::upper_bound(g.records.begin(), g.records.end(), row.c,
                                         [](std::int64_t pos, const orientmap::Entry& e) { return pos < e.newStart; });
        row.record = static_cast<std::uint32_t>(it - g.records.begin() - 1);
        row.refRecord = ref.recordAt(row.a);
        rows.push_back(row);
    }
    if (in.error() != 0) {
        reportReadError(err, kProgram, path, in.error());
        return false;
    }
    std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.a != y.a ? x.a < y.a : x.c < y.c; });
    return true;
}

// ---------------------------------------------------------------- blocks

// Repeat bp among the n bases from position from (1-based) on a circle of
// length len; 0 without a mask.
std::int64_t repeatIn(const repeats::Mask* m, std::int64_t from, std::int64_t n, std::int64_t len) {
    if (!m || n <= 0 || len <= 0) return 0;
    n = std::min(n, len);
    const std::int64_t to = from + n - 1;
    if (to <= len) return m->repeatBp(from, to);
    return m->repeatBp(from, len) + m->repeatBp(1, to - len);
}

// A stretch between two rows of one block that follow each other: the
// reference's n bases from refFrom, the genome's from genomeFrom (both may
// run over the end of a circle); refBefore is the reference base before it.
struct Gap {
    std::int64_t refFrom = 0, refLength = 0, genomeFrom = 0, genomeLength = 0, refBefore = 0;
};

// The collinear blocks of one genome's rows (sorted by reference start). With
// repeat masks (the reference's, the genome's in oriented coordinates), a
// block that rests on repeat copies alone is noise, and a block's unaligned
// stretch of the reference counts without its copies.
class Blocks {
public:
    Blocks(std::vector<Row>& rows, const Reference& ref, bool circularGenome, std::int64_t genomeLength,
           const repeats::Mask* refMask = nullptr, const repeats::Mask* genomeMask = nullptr)
        : rows_(rows), ref_(ref), circularGenome_(circularGenome), genomeLength_(genomeLength), refMask_(refMask),
          genomeMask_(genomeMask) {}

    // Chains the rows into blocks, leaving out blocks shorter than minBlock
    // from the smallest up, and then those that rest on repeat copies alone.
    void find(std::int64_t minBlock) {
        for (int shift = 4; shift >= 0; --shift) {
            const std::int64_t t = std::max<std::int64_t>(1, minBlock >> shift);
            for (;;) {
                chain();
                std::vector<std::int64_t> bp(count_, 0);
                for (const Row& r : rows_) bp[r.block] += r.b - r.a + 1;
                const std::size_t before = rows_.size();
                std::erase_if(rows_, [&](const Row& r) { return bp[r.block] < t; });
                // Noise first: a copy's row that short matches part from its
                // flanks joins them again once they are gone.
                if (rows_.size() == before && !dropRepeatBlocks()) break;
            }
        }
        chain();
    }

    // The stretches between the rows of every block (the rows on both sides
    // follow each other in the reference and in the genome, on one strand).
    void insideGaps(std::vector<Gap>& out) const {
        out.clear();
        const std::size_t n = rows_.size();
        if (n < 2) return;
        const std::int64_t L = ref_.L, G = genomeLength_;
        for (std::size_t w = 0; w < n; ++w) {
            if (w + 1 == n && !ref_.circular) continue;
            const Row &x = rows_[walk_[w]], &y = rows_[walk_[(w + 1) % n]];
            const bool inside = w + 1 < n ? x.block == y.block : whole_;
            if (!inside || x.refRecord != y.refRecord) continue;
            Gap g;
            g.refBefore = x.b;
            g.refFrom = wrapPos(x.b + 1, L);
            g.refLength = y.a > x.b ? y.a - x.b - 1 : y.a + L - x.b - 1;
            // Along the genome the block runs from x to y, or from y to x
            // when it is reversed.
            const Row &lo = x.reverse ? y : x, &hi = x.reverse ? x : y;
            g.genomeFrom = lo.d + 1 > G ? lo.d + 1 - G : lo.d + 1;
            g.genomeLength = hi.c > lo.d ? hi.c - lo.d - 1 : hi.c + G - lo.d - 1;
            if (g.refLength < 0 || g.refLength > L || g.genomeLength < 0 || g.genomeLength > G) continue;
            out.push_back(g);
        }
    }

    // Cut positions ("cut before p"): where two neighbouring blocks on the
    // reference are held apart in the genome, and where a block skips minGap
    // bp or more of the reference.
    void cuts(std::int64_t minGap, std::vector<std::int64_t>& out) const {
        const std::size_t n = rows_.size();
        if (n == 0) return;
        const std::int64_t L = ref_.L;
        for (std::size_t w = 0; w < n; ++w) {
            const std::size_t i = walk_[w], j = walk_[(w + 1) % n];
            if (w + 1 == n && !ref_.circular) continue;
            const Row &x = rows_[i], &y = rows_[j];
            if (x.refRecord != y.refRecord) continue;
            const std::int64_t gap = y.a > x.b ? y.a - x.b - 1 : y.a + L - x.b - 1;
            // Two rows of one block, or the ends of two blocks (of one block
            // that does not close into a circle, when it is the only one).
            const bool inside = w + 1 < n ? x.block == y.block : whole_;
            const std::int64_t p1 = wrapPos(x.b + 1, L), p2 = y.a;
            bool cutRight, cutLeft;  // after x, before y
            if (inside) {
                // Repeat copies aside: a copy that only some genomes hold at
                // this site is an insertion, no region of its own.
                cutRight = cutLeft = gap - repeatIn(refMask_, p1, gap, L) >= minGap;
            } else {
                // Block ends: the neighbour each faces in the genome. Only an
                // end joined to something else shows a breakpoint: a loose end
                // (a contig's end in a draft) says nothing of what lies beyond
                // it, and a contig that ends a few hundred bases short of a
                // breakpoint must not cut the reference there.
                const End ex = facing(x.block, true), ey = facing(y.block, false);
                const bool kept = !ex.loose && ex.block == y.block && ex.towardsLeft && !ey.loose && ey.block == x.block &&
                                  !ey.towardsLeft;
                cutRight = !kept && !ex.loose;
                cutLeft = !kept && !ey.loose;
            }
            if (cutRight) out.push_back(p1);
            if (cutLeft && (p2 != p1 || !cutRight)) out.push_back(p2);
        }
    }

    std::uint32_t count() const { return count_; }

private:
    struct End {
        bool loose = true;
        std::uint32_t block = 0;
        bool towardsLeft = false;  // the neighbour is met at its reference-left end
    };

    bool collinear(std::size_t i, std::size_t j) const {
        const Row &x = rows_[i], &y = rows_[j];
        if (x.reverse != y.reverse || x.record != y.record || x.refRecord != y.refRecord) return false;
        const std::int64_t n = static_cast<std::int64_t>(rows_.size());
        std::int64_t step = static_cast<std::int64_t>(rank_[j]) - static_cast<std::int64_t>(rank_[i]);
        if (circularGenome_) step = ((step % n) + n) % n;
        return x.reverse ? (circularGenome_ ? step == n - 1 : step == -1) : step == 1;
    }

    void chain() {
        const std::size_t n = rows_.size();
        count_ = 0;
        walk_.resize(n);
        if (n == 0) return;
        // Genome order.
        std::vector<std::uint32_t> byC(n);
        std::iota(byC.begin(), byC.end(), 0u);
        std::sort(byC.begin(), byC.end(), [&](std::uint32_t x, std::uint32_t y) {
            return rows_[x].c != rows_[y].c ? rows_[x].c < rows_[y].c : x < y;
        });
        rank_.resize(n);
        for (std::size_t k = 0; k < n; ++k) rank_[byC[k]] = static_cast<std::uint32_t>(k);
        atRank_ = std::move(byC);
        // Breaks between reference neighbours; the walk starts after one.
        std::size_t start = n;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            const bool wraps = j == 0;
            if ((wraps && !ref_.circular) || n == 1 || !collinear(i, j)) {
                start = j;
                break;
            }
        }
        const bool whole = start == n;  // one block round the whole circle
        whole_ = whole;
        if (whole) start = 0;
        std::uint32_t b = 0;
        for (std::size_t w = 0; w < n; ++w) {
            const std::size_t i = (start + w) % n;
            walk_[w] = static_cast<std::uint32_t>(i);
            if (w > 0) {
                const std::size_t prev = walk_[w - 1];
                const bool wraps = i == 0;
                if (!whole && ((wraps && !ref_.circular) || !collinear(prev, i))) ++b;
            }
            rows_[i].block = b;
        }
        count_ = b + 1;
        // Each block's lowest and highest genome rank.
        lowRank_.assign(count_, 0xffffffffu);
        highRank_.assign(count_, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t bl = rows_[i].block;
            lowRank_[bl] = std::min(lowRank_[bl], rank_[i]);
            highRank_[bl] = std::max(highRank_[bl], rank_[i]);
        }
        firstRow_.assign(count_, 0);
        for (std::size_t w = n; w-- > 0;) firstRow_[rows_[walk_[w]].block] = walk_[w];
    }

    // The neighbour in the genome of block bl's reference-right end (right)
    // or reference-left end.
    End facing(std::uint32_t bl, bool right) const {
        const std::size_t n = rows_.size();
        const Row& any = rows_[firstRow_[bl]];
        // The reference-right end of a forward block faces its genome-right side.
        const bool genomeRight = right != any.reverse;
        std::int64_t r = genomeRight ? static_cast<std::int64_t>(highRank_[bl]) + 1
                                     : static_cast<std::int64_t>(lowRank_[bl]) - 1;
        End e;
        if (r < 0 || r >= static_cast<std::int64_t>(n)) {
            if (!circularGenome_) return e;
            r = (r + static_cast<std::int64_t>(n)) % static_cast<std::int64_t>(n);
        }
        const Row& nb = rows_[atRank_[static_cast<std::size_t>(r)]];
        if (nb.record != any.record) return e;
        e.loose = false;
        e.block = nb.block;
        // Met from the genome-right: at the neighbour's genome-left end, which
        // is its reference-left end when it is forward.
        e.towardsLeft = genomeRight != nb.reverse;
        return e;
    }

    // Leaves out the blocks that rest on repeat copies alone: in either
    // genome fewer than kMinAnchor of their bases lie outside copies, and
    // fewer than lie in them. Nothing fixes which copy such a block pairs
    // with. Whether any was left out.
    bool dropRepeatBlocks() {
        if (!refMask_ || !genomeMask_) return false;
        std::vector<std::int64_t> rep1(count_, 0), rep2(count_, 0), all1(count_, 0), all2(count_, 0);
        for (const Row& r : rows_) {
            all1[r.block] += r.b - r.a + 1;
            all2[r.block] += r.d - r.c + 1;
            rep1[r.block] += refMask_->repeatBp(r.a, r.b);
            rep2[r.block] += genomeMask_->repeatBp(r.c, r.d);
        }
        const auto alone = [](std::int64_t all, std::int64_t rep) {
            const std::int64_t unique = all - rep;
            return unique < repeats::kMinAnchor && unique < rep;
        };
        const std::size_t before = rows_.size();
        std::erase_if(rows_, [&](const Row& r) {
            return alone(all1[r.block], rep1[r.block]) || alone(all2[r.block], rep2[r.block]);
        });
        return rows_.size() != before;
    }

    std::vector<Row>& rows_;
    const Reference& ref_;
    bool circularGenome_;
    std::int64_t genomeLength_;
    const repeats::Mask* refMask_;
    const repeats::Mask* genomeMask_;
    bool whole_ = false;
    std::uint32_t count_ = 0;
    std::vector<std::uint32_t> walk_, rank_, atRank_, lowRank_, highRank_, firstRow_;
};

// ---------------------------------------------------------------- cuts

// Merges cuts within tol of each other (on the circle when the reference is
// one record) at the lower median of each cluster; a fixed cut the cluster
// reaches takes its place. Returns the cuts, sorted, fixed ones included.
std::vector<std::int64_t> mergeCuts(std::vector<std::int64_t> all, std::vector<std::int64_t> fixed, std::int64_t tol,
                                    const Reference& ref) {
    const std::int64_t L = ref.L;
    std::sort(all.begin(), all.end());
    std::sort(fixed.begin(), fixed.end());
    fixed.erase(std::unique(fixed.begin(), fixed.end()), fixed.end());
    std::vector<std::pair<std::size_t, std::size_t>> groups;  // [from, to) in all
    for (std::size_t i = 0; i < all.size();) {
        std::size_t j = i + 1;
        while (j < all.size() && all[j] - all[j - 1] <= tol) ++j;
        groups.emplace_back(i, j);
        i = j;
    }
    // The last cluster goes on into the first over the end of the circle.
    bool joined = false;
    if (ref.circular && groups.size() > 1 && all.front() + L - all.back() <= tol) joined = true;
    std::vector<std::int64_t> cuts = fixed;
    const auto circDist = [L](std::int64_t x, std::int64_t y) {
        const std::int64_t d = x > y ? x - y : y - x;
        return std::min(d, L - d);
    };
    std::vector<std::int64_t> members;
    for (std::size_t g = joined ? 1 : 0; g < groups.size(); ++g) {
        members.clear();
        for (std::size_t k = groups[g].first; k < groups[g].second; ++k) members.push_back(all[k]);
        if (joined && g + 1 == groups.size()) {
            for (std::size_t k = groups[0].first; k < groups[0].second; ++k) members.push_back(all[k] + L);
        }
        const std::int64_t lo = members.front(), hi = members.back();
        const std::int64_t median = members[(members.size() - 1) / 2];
        // A fixed cut within reach: the one nearest the median.
        std::int64_t best = -1, bestDist = 0;
        for (std::int64_t f : fixed) {
            const bool within = circDist(f, lo) <= tol || circDist(f, hi) <= tol ||
                                (f >= lo && f <= hi) || (f + L >= lo && f + L <= hi);
            if (!within) continue;
            const std::int64_t dd = circDist(f, wrapPos(median, L));
            if (best < 0 || dd < bestDist) {
                best = f;
                bestDist = dd;
            }
        }
        cuts.push_back(best >= 0 ? best : wrapPos(median, L));
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

std::string unitId(std::int64_t start, std::int64_t end, std::int64_t L) {
    std::string s = "U";
    appendSigned(s, start);
    s += '-';
    appendSigned(s, wrapPos(end, L));
    return s;
}

// ---------------------------------------------------------------- earlier units

// Reads an earlier run's units.bed: every line as spineCohort writes it, each
// unit's name the one its position gives. Adds each unit's ends to fixed.
bool readUnits(const Input& in, const Reference& ref, std::vector<std::int64_t>& fixed, Output& err) {
    const std::string& path = in.unitsPath;
    LineReader r(*in.unitsText);
    std::string_view line;
    std::map<std::string_view, std::size_t> recordOf;
    for (std::size_t i = 0; i < in.records.size(); ++i) recordOf.emplace(in.records[i].name, i);
    std::int64_t lastEnd = 0;
    std::string pendingWrap;  // name of a unit whose first piece starts at 1 and that ends at the reference's end
    std::uint64_t pendingLine = 0;
    bool sawLine = false;
    const auto fail = [&](std::string_view what) {
        reportLineProblem(err, kProgram, path, r.lineNumber(), what);
        return false;
    };
    while (r.next(line) == LineReader::Status::Line) {
        sawLine = true;
        std::string_view f[7];
        const std::size_t nf = splitTabs(line, f, 7);
        if (nf != 6)
            return fail("expected the 6 tab-separated fields of a unit (record, start, end, name, score, strand), found " +
                        std::to_string(nf < 7 ? nf : countFields(line)));
        const auto rec = recordOf.find(f[0]);
        if (rec == recordOf.end())
            return fail("'" + std::string(f[0]) + "' is no record of the reference " + in.referenceName);
        const RefRecord& rr = in.records[rec->second];
        std::int64_t s0, e0, score;
        if (!parseWholeNumber(f[1], s0) || !parseWholeNumber(f[2], e0) || s0 < 0 || e0 <= s0 || e0 > rr.length)
            return fail("start " + std::string(f[1]) + " and end " + std::string(f[2]) + " are not a stretch of " +
                        rr.name + " (" + std::to_string(rr.length) + " bp)");
        if (!parseWholeNumber(f[4], score) || score < 0 || score > 1000)
            return fail("score '" + std::string(f[4]) + "' is not a whole number from 0 to 1000");
        if (f[5] != "+") return fail("strand '" + std::string(f[5]) + "' is not '+' (units lie on the reference's strand)");
        const std::int64_t S = rr.offset + s0 + 1, E = rr.offset + e0;
        // The name: U<start>-<end>.
        std::int64_t ns = 0, ne = 0;
        const std::string_view name = f[3];
        const std::size_t dash = name.find('-');
        if (name.size() < 4 || name[0] != 'U' || dash == std::string_view::npos ||
            !parseWholeNumber(name.substr(1, dash - 1), ns) || !parseWholeNumber(name.substr(dash + 1), ne) || ns < 1 ||
            ne < 1 || ns > ref.L || ne > ref.L)
            return fail("'" + std::string(name) + "' is not a unit name (U<start>-<end>, reference positions)");
        if (S <= lastEnd)
            return fail("unit " + std::string(name) + " does not come after the unit before it (the units are in reference order)");
        lastEnd = E;
        const std::string here = std::to_string(S) + "-" + std::to_string(E);
        if (ns == S && ne == E) {
            fixed.push_back(S);
            fixed.push_back(wrapPos(E + 1, ref.L));
        } else if (ref.circular && S == 1 && ne == E && ns > E && pendingWrap.empty()) {
            // The part after the end of the circle of a unit that runs over it:
            // its first part must be the last line.
            pendingWrap = std::string(name);
            pendingLine = r.lineNumber();
            fixed.push_back(wrapPos(E + 1, ref.L));
        } else if (ref.circular && E == ref.L && ns == S && ne < S && name == pendingWrap) {
            fixed.push_back(S);
            pendingWrap.clear();
        } else {
            return fail("the name " + std::string(name) + " does not match the unit's reference positions " + here +
                        ": the table has been edited (give the units.bed an earlier run wrote)");
        }
    }
    if (r.error() != 0) {
        reportReadError(err, kProgram, path, r.error());
        return false;
    }
    if (!pendingWrap.empty()) {
        reportLineProblem(err, kProgram, path, pendingLine,
                          "unit " + pendingWrap + " runs over the end of the reference, but its first part is not the last line");
        return false;
    }
    if (!sawLine) {
        reportFileProblem(err, kProgram, path, "holds no unit");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- placing units

struct Piece {
    std::int64_t from = 0, to = 0;
    std::uint32_t unit = 0;
};

struct Overlap {
    std::uint32_t unit = 0, block = 0;
    std::int64_t bp = 0, low = 0, high = 0;
};

// Genome position of reference position x within row r (the row's ends are
// exact; inside it the position is placed in proportion).
std::int64_t genomeAt(const Row& r, std::int64_t x) {
    if (r.b == r.a) return r.reverse ? r.d : r.c;
    const Wide num = static_cast<Wide>(x - r.a) * static_cast<Wide>(r.d - r.c);
    const std::int64_t off = static_cast<std::int64_t>(num / static_cast<Wide>(r.b - r.a));
    return r.reverse ? r.d - off : r.c + off;
}

void placeUnits(const std::vector<Row>& rows, const std::vector<Piece>& pieces, const std::vector<Unit>& units,
                std::int64_t genomeLength, bool circular, std::vector<Overlap>& scratch, std::vector<Place>& places) {
    places.assign(units.size(), Place{});
    scratch.clear();
    // Strand and record of each block (all its rows agree).
    std::vector<std::uint8_t> blockReverse;
    std::vector<std::uint32_t> blockRecord;
    for (const Row& r : rows) {
        if (r.block >= blockReverse.size()) {
            blockReverse.resize(r.block + 1, 0);
            blockRecord.resize(r.block + 1, 0);
        }
        blockReverse[r.block] = r.reverse;
        blockRecord[r.block] = r.record;
    }
    std::size_t p0 = 0;
    for (const Row& r : rows) {
        while (p0 < pieces.size() && pieces[p0].to < r.a) ++p0;
        for (std::size_t p = p0; p < pieces.size() && pieces[p].from <= r.b; ++p) {
            const std::int64_t x = std::max(r.a, pieces[p].from), y = std::min(r.b, pieces[p].to);
            if (x > y) continue;
            const std::int64_t gx = genomeAt(r, x), gy = genomeAt(r, y);
            scratch.push_back(Overlap{pieces[p].unit, r.block, y - x + 1, std::min(gx, gy), std::max(gx, gy)});
        }
    }
    std::sort(scratch.begin(), scratch.end(), [](const Overlap& s, const Overlap& t) {
        return s.unit != t.unit ? s.unit < t.unit : s.block < t.block;
    });
    for (std::size_t i = 0; i < scratch.size();) {
        const std::uint32_t u = scratch[i].unit;
        std::int64_t total = 0, bestBp = -1;
        Overlap best;
        std::size_t j = i;
        while (j < scratch.size() && scratch[j].unit == u) {
            Overlap acc = scratch[j];
            std::size_t k = j + 1;
            for (; k < scratch.size() && scratch[k].unit == u && scratch[k].block == acc.block; ++k) {
                acc.bp += scratch[k].bp;
                acc.low = std::min(acc.low, scratch[k].low);
                acc.high = std::max(acc.high, scratch[k].high);
            }
            // On a circular genome a unit may run over the end of its
            // numbering: then its parts near the start are read past the end
            // (high beyond the genome's length).
            if (circular && acc.high - acc.low > genomeLength / 2) {
                std::int64_t lo = INT64_MAX, hi = 0;
                for (std::size_t q = j; q < k; ++q) {
                    const bool early = scratch[q].high <= genomeLength / 2;
                    lo = std::min(lo, scratch[q].low + (early ? genomeLength : 0));
                    hi = std::max(hi, scratch[q].high + (early ? genomeLength : 0));
                }
                acc.low = lo;
                acc.high = hi;
            }
            total += acc.bp;
            if (acc.bp > bestBp) {
                bestBp = acc.bp;
                best = acc;
            }
            j = k;
        }
        Place& pl = places[u];
        pl.alignedBp = total;
        if (2 * total >= units[u].length()) {
            pl.present = true;
            pl.low = best.low;
            pl.high = best.high;
        }
        if (pl.present) {
            pl.reverse = blockReverse[best.block] != 0;
            pl.record = blockRecord[best.block];
        }
        i = j;
    }
}

// ---------------------------------------------------------------- repeat copies

// The reference's copies, every pair's table together (they list the same
// ones: spineAlign finds genome 1's copies in genome 1 alone), at positions
// along the reference's records laid end to end.
struct ReferenceCopies {
    repeats::Table table;
    repeats::Mask mask;
};

void gatherReferenceCopies(const std::vector<PairRepeats>& reps, const Input& in, std::int64_t L, ReferenceCopies& rc) {
    rc.table.records.push_back(repeats::RecordInfo{1, "", L});
    std::map<std::string_view, std::int64_t> offset;
    for (const RefRecord& r : in.records) offset.emplace(r.name, r.offset);
    std::set<std::pair<std::int64_t, std::int64_t>> seen;
    for (const PairRepeats& rep : reps) {
        for (const repeats::Copy& c : rep.table.copies) {
            if (c.genome != 1) continue;
            const std::int64_t o = offset.at(c.record);
            if (!seen.emplace(o + c.start, o + c.end).second) continue;
            repeats::Copy x = c;
            x.record.clear();
            x.start = o + c.start;
            x.end = o + c.end;
            rc.table.copies.push_back(std::move(x));
        }
    }
    rc.mask = repeats::Mask(rc.table, 1);
}

// A mask's copies, looked up by the stretch they lie in.
class CopyFinder {
public:
    explicit CopyFinder(const repeats::Mask& m) : m_(m) {
        for (const repeats::Mask::Span& s : m.spans()) longest_ = std::max(longest_, s.to - s.from + 1);
    }

    // The copies (indexes into the mask's table) of which half or more lies
    // among the n bases from position from on a circle of length len.
    std::vector<std::size_t> within(std::int64_t from, std::int64_t n, std::int64_t len) const {
        std::vector<std::size_t> out;
        if (n <= 0 || m_.empty()) return out;
        n = std::min(n, len);
        struct Hit {
            std::size_t copy;
            std::int64_t bp, length;
        };
        std::vector<Hit> hits;
        const auto piece = [&](std::int64_t lo, std::int64_t hi) {
            const auto& spans = m_.spans();
            auto it = std::upper_bound(spans.begin(), spans.end(), hi,
                                       [](std::int64_t x, const repeats::Mask::Span& s) { return x < s.from; });
            // Spans start in order: those before lo - longest end before lo.
            while (it != spans.begin()) {
                --it;
                if (it->from < lo - longest_) break;
                const std::int64_t bp = std::min(hi, it->to) - std::max(lo, it->from) + 1;
                if (bp > 0) hits.push_back(Hit{it->copy, bp, it->to - it->from + 1});
            }
        };
        const std::int64_t to = from + n - 1;
        piece(from, std::min(to, len));
        if (to > len) piece(1, to - len);
        std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.copy < y.copy; });
        for (std::size_t i = 0; i < hits.size();) {
            std::int64_t bp = 0;
            std::size_t j = i;
            for (; j < hits.size() && hits[j].copy == hits[i].copy; ++j) bp += hits[j].bp;
            if (2 * bp >= hits[i].length) out.push_back(hits[i].copy);
            i = j;
        }
        return out;
    }

private:
    const repeats::Mask& m_;
    std::int64_t longest_ = 0;
};

// A copy a genome holds at a site where the reference holds none: the
// reference base before the site, the family in the pair's table (the
// reference's number when the reference has the family), its length.
struct Gain {
    std::int64_t at = 0;
    std::uint32_t family = 0;
    bool referenceFamily = false;
    std::int64_t length = 0;
    std::size_t genome = 0;
};

// Reference copy states of one genome.
enum : std::uint8_t { kUnknown = 0, kHolds = 1, kLacks = 2 };

// What one genome's blocks show of the repeat copies: for every reference
// copy whether the genome holds it at its site (its rows align half of it or
// more, or the genome too has a copy of its family in the stretch between
// the rows on both sides) or lacks it (that stretch holds no such copy), and
// the copies the genome holds where the reference has none. Only stretches
// that are copies and no more count: beside the copies each side has fewer
// than minUnit bp (more is a region gained or lost, or replaced).
void seeCopies(const Blocks& blocks, const std::vector<Row>& rows, const ReferenceCopies& rc, const CopyFinder& refCopies,
               const PairRepeats& rep, const CopyFinder& genomeCopies, std::int64_t L, std::int64_t G,
               std::int64_t minUnit, std::size_t genome, std::vector<std::uint8_t>& state, std::vector<Gain>& gains) {
    state.assign(rc.table.copies.size(), kUnknown);
    std::int64_t longestRow = 0;
    for (const Row& r : rows) longestRow = std::max(longestRow, r.b - r.a + 1);
    for (const repeats::Mask::Span& s : rc.mask.spans()) {
        // Rows are sorted by reference start; none longer than longestRow.
        std::int64_t aligned = 0;
        auto it = std::upper_bound(rows.begin(), rows.end(), s.to, [](std::int64_t x, const Row& r) { return x < r.a; });
        while (it != rows.begin()) {
            --it;
            if (it->a < s.from - longestRow) break;
            aligned += std::max<std::int64_t>(0, std::min(s.to, it->b) - std::max(s.from, it->a) + 1);
        }
        if (2 * aligned >= s.to - s.from + 1) state[s.copy] = kHolds;
    }
    std::vector<Gap> gaps;
    blocks.insideGaps(gaps);
    for (const Gap& g : gaps) {
        const std::int64_t refRep = repeatIn(&rc.mask, g.refFrom, g.refLength, L);
        const std::int64_t genRep = repeatIn(&rep.genome, g.genomeFrom, g.genomeLength, G);
        if (g.refLength - refRep >= minUnit || g.genomeLength - genRep >= minUnit) continue;
        const std::vector<std::size_t> inRef = refCopies.within(g.refFrom, g.refLength, L);
        const std::vector<std::size_t> inGenome = genomeCopies.within(g.genomeFrom, g.genomeLength, G);
        std::set<std::uint32_t> refFamilies, genomeFamilies;
        for (std::size_t c : inRef) refFamilies.insert(rc.table.copies[c].family);
        for (std::size_t c : inGenome) {
            const std::uint32_t f = rep.oriented.copies[c].family;
            if (rep.referenceFamilies.count(f)) genomeFamilies.insert(f);
        }
        for (std::size_t c : inRef) state[c] = genomeFamilies.count(rc.table.copies[c].family) ? kHolds : kLacks;
        for (std::size_t c : inGenome) {
            const repeats::Copy& x = rep.oriented.copies[c];
            const bool shared = rep.referenceFamilies.count(x.family) != 0;
            if (shared && refFamilies.count(x.family)) continue;
            gains.push_back(Gain{g.refBefore, x.family, shared, x.end - x.start + 1, genome});
        }
    }
}

// The unit that holds reference position p, or SIZE_MAX.
std::size_t unitAt(const std::vector<Unit>& units, std::int64_t p, std::int64_t L) {
    auto it = std::upper_bound(units.begin(), units.end(), p, [](std::int64_t x, const Unit& u) { return x < u.start; });
    if (it != units.begin() && p <= std::prev(it)->end) return static_cast<std::size_t>(it - units.begin()) - 1;
    if (!units.empty() && units.back().end > L && p + L <= units.back().end) return units.size() - 1;
    return SIZE_MAX;
}

// The insertions: every reference copy some genome lacks at its site, with
// the genomes that hold it; and the copies genomes hold where the reference
// has none, those of one family within tol bp of each other one insertion
// (families the reference lacks have a number of each pair's own, so there
// the site alone counts). Sorted by reference position.
void listInsertions(const ReferenceCopies& rc, const std::vector<std::vector<std::uint8_t>>& states,
                    std::vector<Gain> gains, std::int64_t tol, Model& m) {
    const std::int64_t L = m.length;
    for (std::size_t c = 0; c < rc.table.copies.size(); ++c) {
        bool lacked = false;
        Insertion ins;
        ins.carriers.push_back(0);
        for (std::size_t k = 1; k < states.size(); ++k) {
            lacked |= states[k][c] == kLacks;
            if (states[k][c] == kHolds) ins.carriers.push_back(k);
        }
        if (!lacked) continue;
        const repeats::Copy& x = rc.table.copies[c];
        ins.start = x.start;
        ins.end = x.end;
        ins.inReference = true;
        ins.family = std::to_string(x.family);
        ins.length = x.end - x.start + 1;
        m.insertions.push_back(std::move(ins));
    }
    const auto key = [](const Gain& x) { return x.referenceFamily ? x.family : 0u; };
    std::sort(gains.begin(), gains.end(), [&](const Gain& x, const Gain& y) {
        if (key(x) != key(y)) return key(x) < key(y);
        return x.at != y.at ? x.at < y.at : x.genome < y.genome;
    });
    for (std::size_t i = 0; i < gains.size();) {
        std::size_t j = i + 1;
        while (j < gains.size() && key(gains[j]) == key(gains[i]) && gains[j].at - gains[j - 1].at <= tol) ++j;
        Insertion ins;
        ins.start = gains[i + (j - i - 1) / 2].at;
        ins.end = wrapPos(ins.start + 1, L);
        const Gain* first = &gains[i];
        for (std::size_t k = i; k < j; ++k) {
            ins.carriers.push_back(gains[k].genome);
            if (gains[k].genome < first->genome) first = &gains[k];
        }
        std::sort(ins.carriers.begin(), ins.carriers.end());
        ins.carriers.erase(std::unique(ins.carriers.begin(), ins.carriers.end()), ins.carriers.end());
        ins.family = first->referenceFamily ? std::to_string(first->family)
                                            : m.genomes[first->genome].name + ":" + std::to_string(first->family);
        ins.length = first->length;
        m.insertions.push_back(std::move(ins));
        i = j;
    }
    std::stable_sort(m.insertions.begin(), m.insertions.end(), [](const Insertion& x, const Insertion& y) {
        return x.start != y.start ? x.start < y.start : x.inReference > y.inReference;
    });
    for (Insertion& ins : m.insertions) ins.unit = unitAt(m.units, ins.start, L);
}

// ---------------------------------------------------------------- orders

// The first core unit at or after the origin (on the circle), for each
// genome the first of them it holds.
std::vector<std::uint32_t> coreFromOrigin(const std::vector<Unit>& units, std::int64_t origin, std::int64_t L) {
    std::vector<std::uint32_t> core;
    for (std::size_t u = 0; u < units.size(); ++u)
        if (units[u].core) core.push_back(static_cast<std::uint32_t>(u));
    if (core.empty()) return core;
    // The core unit that holds the origin, else the first that starts after it.
    std::size_t first = core.size();
    for (std::size_t k = 0; k < core.size() && first == core.size(); ++k) {
        const Unit& u = units[core[k]];
        if ((origin >= u.start && origin <= u.end) || (origin + L >= u.start && origin + L <= u.end)) first = k;
    }
    for (std::size_t k = 0; k < core.size() && first == core.size(); ++k)
        if (units[core[k]].start > origin) first = k;
    if (first == core.size()) first = 0;
    std::rotate(core.begin(), core.begin() + static_cast<std::ptrdiff_t>(first), core.end());
    return core;
}

void orderGenome(GenomeView& g, const std::vector<Unit>& units, const std::vector<std::uint32_t>& originCore) {
    std::vector<std::uint32_t> held;
    for (std::size_t u = 0; u < units.size(); ++u)
        if (g.places[u].present) held.push_back(static_cast<std::uint32_t>(u));
    std::sort(held.begin(), held.end(), [&](std::uint32_t x, std::uint32_t y) {
        return g.places[x].low != g.places[y].low ? g.places[x].low < g.places[y].low : x < y;
    });
    std::int64_t fwd = 0, rev = 0;
    for (std::uint32_t u : held) {
        if (!units[u].core) continue;
        (g.places[u].reverse ? rev : fwd) += units[u].length();
    }
    bool flip = rev > fwd;
    if (rev == fwd) {
        for (std::uint32_t u : originCore) {
            if (g.places[u].present) {
                flip = g.places[u].reverse;
                break;
            }
        }
    }
    g.flipped = flip;
    g.order.clear();
    g.orderRecords.clear();
    for (std::uint32_t u : held) {
        const std::int32_t v = static_cast<std::int32_t>(u) + 1;
        g.order.push_back(g.places[u].reverse != flip ? -v : v);
        g.orderRecords.push_back(g.places[u].record);
    }
    if (flip) {
        std::reverse(g.order.begin(), g.order.end());
        std::reverse(g.orderRecords.begin(), g.orderRecords.end());
    }
}

// The genome's core units in its order, from the first core unit at or after
// the origin that it holds.
std::vector<std::int32_t> coreOrder(const GenomeView& g, const std::vector<Unit>& units,
                                    const std::vector<std::uint32_t>& originCore, std::vector<std::uint32_t>* records) {
    std::vector<std::int32_t> o;
    std::vector<std::uint32_t> rec;
    for (std::size_t k = 0; k < g.order.size(); ++k) {
        const std::int32_t s = g.order[k];
        if (units[static_cast<std::size_t>(std::abs(s)) - 1].core) {
            o.push_back(s);
            rec.push_back(g.orderRecords[k]);
        }
    }
    std::int32_t startUnit = 0;
    for (std::uint32_t u : originCore) {
        if (g.places[u].present) {
            startUnit = static_cast<std::int32_t>(u) + 1;
            break;
        }
    }
    std::size_t at = 0;
    for (std::size_t k = 0; k < o.size(); ++k)
        if (std::abs(o[k]) == startUnit) at = k;
    std::rotate(o.begin(), o.begin() + static_cast<std::ptrdiff_t>(at), o.end());
    std::rotate(rec.begin(), rec.begin() + static_cast<std::ptrdiff_t>(at), rec.end());
    if (records) *records = std::move(rec);
    return o;
}

// Two orders restricted to the blocks both hold, renumbered 1..m.
struct Restricted {
    std::vector<std::int32_t> a, b;
    std::vector<std::uint32_t> ra, rb;
    std::vector<std::int32_t> id;
};

void restrict(const std::vector<std::int32_t>& oa, const std::vector<std::uint32_t>& reca, bool drafta,
              const std::vector<std::int32_t>& ob, const std::vector<std::uint32_t>& recb, bool draftb,
              std::size_t unitCount, Restricted& r) {
    r.id.assign(unitCount + 1, 0);
    for (std::int32_t s : oa) r.id[static_cast<std::size_t>(std::abs(s))] = -1;
    std::int32_t m = 0;
    // Numbered in unit order, so the result does not depend on which genome is a.
    for (std::int32_t s : ob) {
        const std::size_t u = static_cast<std::size_t>(std::abs(s));
        if (r.id[u] == -1) r.id[u] = -2;
    }
    for (std::size_t u = 1; u <= unitCount; ++u) r.id[u] = r.id[u] == -2 ? ++m : 0;
    const auto take = [&](const std::vector<std::int32_t>& o, const std::vector<std::uint32_t>& rec, bool draft,
                          std::vector<std::int32_t>& out, std::vector<std::uint32_t>& outRec) {
        out.clear();
        outRec.clear();
        for (std::size_t k = 0; k < o.size(); ++k) {
            const std::int32_t v = r.id[static_cast<std::size_t>(std::abs(o[k]))];
            if (v == 0) continue;
            out.push_back(o[k] < 0 ? -v : v);
            if (draft) outRec.push_back(rec[k]);
        }
    };
    take(oa, reca, drafta, r.a, r.ra);
    take(ob, recb, draftb, r.b, r.rb);
}

}  // namespace

bool analyse(const Input& in, const Options& opt, Outputs& result, Output& err) {
    Reference ref;
    ref.in = &in;
    ref.L = in.length;
    ref.circular = in.records.size() == 1;
    if (opt.origin > ref.L) {
        reportProblem(err, kProgram,
                      "--origin " + std::to_string(opt.origin) + " lies beyond the reference's " + std::to_string(ref.L) + " bp");
        return false;
    }
    if (opt.terminus && *opt.terminus > ref.L) {
        reportProblem(err, kProgram,
                      "--terminus " + std::to_string(*opt.terminus) + " lies beyond the reference's " +
                          std::to_string(ref.L) + " bp");
        return false;
    }
    if (in.pairs.size() + 1 > arrangement::kMaxBlocks / 4) {
        reportProblem(err, kProgram, "too many genomes");
        return false;
    }

    Model m;
    m.referenceName = in.referenceName;
    m.records = in.records;
    m.length = ref.L;

    // The genomes: the reference first, then by name.
    std::vector<std::size_t> byName(in.pairs.size());
    std::iota(byName.begin(), byName.end(), std::size_t{0});
    std::sort(byName.begin(), byName.end(),
              [&](std::size_t x, std::size_t y) { return in.pairs[x].genome < in.pairs[y].genome; });

    std::vector<std::int64_t> fixed;
    if (in.records.size() > 1)
        for (const RefRecord& r : in.records) fixed.push_back(r.offset + 1);
    if (in.unitsText && !readUnits(in, ref, fixed, err)) return false;

    // Each genome's rows, blocks and cuts.
    const std::size_t G = in.pairs.size() + 1;
    std::vector<std::vector<Row>> rows(G);
    m.genomes.resize(G);
    {
        GenomeView& r = m.genomes[0];
        r.name = in.referenceName;
        r.length = ref.L;
        r.draft = in.records.size() > 1;
        for (std::size_t i = 0; i < in.records.size(); ++i) {
            const RefRecord& rr = in.records[i];
            orientmap::Entry e;
            e.name = rr.name;
            e.length = rr.length;
            e.originalStart = e.newStart = rr.offset + 1;
            e.unit = static_cast<std::int64_t>(i) + 1;
            r.records.push_back(e);
            Row row;
            row.a = row.c = rr.offset + 1;
            row.b = row.d = rr.offset + rr.length;
            row.record = row.refRecord = static_cast<std::uint32_t>(i);
            row.block = static_cast<std::uint32_t>(i);
            rows[0].push_back(row);
        }
    }
    std::vector<PairRepeats> reps(in.repeats ? byName.size() : 0);
    for (std::size_t k = 0; k < byName.size(); ++k) {
        const PairSource& p = in.pairs[byName[k]];
        GenomeView& g = m.genomes[k + 1];
        g.name = p.genome;
        if (!readPair(p, ref, g, rows[k + 1], err)) return false;
        if (in.repeats && !readPairRepeats(p, in, g, reps[k], err)) return false;
    }
    m.repeats = in.repeats;
    ReferenceCopies rc;
    if (in.repeats) {
        gatherReferenceCopies(reps, in, ref.L, rc);
        for (PairRepeats& rep : reps) rep.table = repeats::Table{};  // the oriented copies are all that is needed now
    }
    const CopyFinder refCopies(rc.mask);
    std::vector<std::vector<std::uint8_t>> copyStates(in.repeats ? G : 0);
    std::vector<Gain> gains;
    std::vector<std::int64_t> allCuts;
    for (std::size_t k = 0; k < byName.size(); ++k) {
        GenomeView& g = m.genomes[k + 1];
        const PairRepeats* rep = in.repeats ? &reps[k] : nullptr;
        Blocks blocks(rows[k + 1], ref, !g.draft, g.length, rep ? &rc.mask : nullptr, rep ? &rep->genome : nullptr);
        blocks.find(opt.minUnit);
        blocks.cuts(opt.minUnit, allCuts);
        if (rep)
            seeCopies(blocks, rows[k + 1], rc, refCopies, *rep, CopyFinder(rep->genome), ref.L, g.length, opt.minUnit,
                      k + 1, copyStates[k + 1], gains);
    }
    const std::vector<std::int64_t> cuts = mergeCuts(std::move(allCuts), fixed, opt.tolerance, ref);

    // The units.
    if (cuts.empty()) {
        m.units.push_back(Unit{1, ref.L, unitId(1, ref.L, ref.L)});
    } else {
        for (std::size_t j = 0; j < cuts.size(); ++j) {
            const std::int64_t start = cuts[j];
            const std::int64_t end = j + 1 < cuts.size() ? cuts[j + 1] - 1 : cuts[0] - 1 + ref.L;
            if (end - start + 1 < opt.minUnit) continue;
            m.units.push_back(Unit{start, end, unitId(start, end, ref.L)});
        }
    }
    if (m.units.size() > arrangement::kMaxBlocks / 4) {
        reportProblem(err, kProgram, "too many units");
        return false;
    }
    std::vector<Piece> pieces;
    for (std::size_t u = 0; u < m.units.size(); ++u) {
        const Unit& un = m.units[u];
        const std::uint32_t id = static_cast<std::uint32_t>(u);
        if (un.end <= ref.L) {
            pieces.push_back(Piece{un.start, un.end, id});
        } else {
            pieces.push_back(Piece{un.start, ref.L, id});
            pieces.push_back(Piece{1, un.end - ref.L, id});
        }
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece& x, const Piece& y) { return x.from < y.from; });

    std::vector<Overlap> scratch;
    for (std::size_t k = 0; k < G; ++k) {
        placeUnits(rows[k], pieces, m.units, m.genomes[k].length, !m.genomes[k].draft, scratch, m.genomes[k].places);
        std::vector<Row>().swap(rows[k]);
        for (std::size_t u = 0; u < m.units.size(); ++u) m.units[u].present += m.genomes[k].places[u].present;
    }
    // A unit that is mostly repeat copies (a rearrangement at a copy cut it
    // out) lies where the aligner took its copy to belong, which may differ
    // between genomes of one arrangement: it is never core, so it sets no
    // type apart. The orders, inversions and distances keep it: measured on
    // cohort-bench's simulated cohorts, leaving it out of them too loses real
    // breakpoints that fall in copies.
    for (Unit& u : m.units) {
        u.repeat = in.repeats && 2 * repeatIn(&rc.mask, u.start, u.length(), ref.L) >= u.length();
        u.core = !u.repeat &&
                 static_cast<Wide>(u.present) * opt.coreDen >= static_cast<Wide>(opt.coreNum) * static_cast<Wide>(G);
    }
    if (in.repeats) listInsertions(rc, copyStates, std::move(gains), opt.tolerance, m);

    const std::vector<std::uint32_t> originCore = coreFromOrigin(m.units, opt.origin, ref.L);
    for (GenomeView& g : m.genomes) orderGenome(g, m.units, originCore);

    // Arrangement types: complete genomes by their order of core units; a
    // draft joins the largest type its contigs fit, or forms its own.
    std::map<std::vector<std::int32_t>, std::vector<std::size_t>> complete, drafts;
    std::vector<std::vector<std::int32_t>> keys(G);
    for (std::size_t k = 0; k < G; ++k) {
        keys[k] = coreOrder(m.genomes[k], m.units, originCore, nullptr);
        if (!m.genomes[k].draft) complete[keys[k]].push_back(k);
    }
    std::vector<const std::pair<const std::vector<std::int32_t>, std::vector<std::size_t>>*> bySize;
    for (const auto& e : complete) bySize.push_back(&e);
    std::stable_sort(bySize.begin(), bySize.end(),
                     [](const auto* x, const auto* y) { return x->second.size() > y->second.size(); });
    arrangement::Workspace ws;
    Restricted rs;
    std::map<const std::vector<std::int32_t>*, std::vector<std::size_t>> joinedDrafts;
    for (std::size_t k = 0; k < G; ++k) {
        if (!m.genomes[k].draft) continue;
        std::vector<std::uint32_t> recs;
        const std::vector<std::int32_t> own = coreOrder(m.genomes[k], m.units, originCore, &recs);
        const std::vector<std::uint32_t> none;
        bool placed = false;
        for (const auto* t : bySize) {
            restrict(t->first, none, false, own, recs, true, m.units.size(), rs);
            if (rs.a.empty()) continue;
            const arrangement::Distance d = ws.compare(SignedOrder{rs.a, {}}, SignedOrder{rs.b, rs.rb});
            if (d.dcj == 0) {
                joinedDrafts[&t->first].push_back(k);
                placed = true;
                break;
            }
        }
        if (!placed) drafts[keys[k]].push_back(k);
    }
    for (const auto& [key, members] : complete) {
        TypeInfo t{key, members};
        const auto j = joinedDrafts.find(&key);
        if (j != joinedDrafts.end()) t.genomes.insert(t.genomes.end(), j->second.begin(), j->second.end());
        std::sort(t.genomes.begin(), t.genomes.end());
        m.types.push_back(std::move(t));
    }
    for (const auto& [key, members] : drafts) {
        const auto c = complete.find(key);
        if (c != complete.end()) continue;  // cannot happen: such a draft fits its type
        m.types.push_back(TypeInfo{key, members});
    }
    std::stable_sort(m.types.begin(), m.types.end(), [](const TypeInfo& x, const TypeInfo& y) {
        if (x.genomes.size() != y.genomes.size()) return x.genomes.size() > y.genomes.size();
        return x.genomes.front() < y.genomes.front();
    });
    for (std::size_t t = 0; t < m.types.size(); ++t)
        for (std::size_t k : m.types[t].genomes) m.genomes[k].type = t;

    // Inversions: runs of units consecutive on the reference (among those the
    // genome holds), reversed in it and in falling order there.
    std::map<std::pair<std::size_t, std::size_t>, std::vector<std::size_t>> inv;
    for (std::size_t k = 1; k < G; ++k) {
        const GenomeView& g = m.genomes[k];
        const std::size_t n = g.order.size();
        if (n == 0) continue;
        std::vector<std::size_t> pos(m.units.size(), 0);
        for (std::size_t i = 0; i < n; ++i) pos[static_cast<std::size_t>(std::abs(g.order[i])) - 1] = i;
        std::vector<std::size_t> held;
        for (std::size_t u = 0; u < m.units.size(); ++u)
            if (g.places[u].present) held.push_back(u);
        const auto reversedAt = [&](std::size_t u) { return g.order[pos[u]] < 0; };
        // Whether unit v comes right before unit u in the genome's order.
        const auto before = [&](std::size_t u, std::size_t v) {
            const std::size_t pu = pos[u], pv = pos[v];
            const std::size_t want = pu == 0 ? n - 1 : pu - 1;
            if (pv != want) return false;
            if (g.draft) return pv + 1 == pu && g.orderRecords[pv] == g.orderRecords[pu];
            return true;
        };
        std::vector<std::pair<std::size_t, std::size_t>> runs;  // indexes into held
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (!reversedAt(held[i])) continue;
            if (!runs.empty() && runs.back().second + 1 == i && before(held[i - 1], held[i]))
                runs.back().second = i;
            else
                runs.emplace_back(i, i);
        }
        if (ref.circular && runs.size() >= 2 && runs.front().first == 0 && runs.back().second + 1 == held.size() &&
            before(held.back(), held.front())) {
            runs.front().first = runs.back().first;
            runs.pop_back();
        }
        // The whole genome read backwards is no inversion (the reading
        // direction makes that rare: only units outside the core can do it).
        if (runs.size() == 1 && runs[0].first == 0 && runs[0].second + 1 == held.size()) runs.clear();
        for (const auto& [a, b] : runs) inv[{held[a], held[b]}].push_back(k);
    }
    for (auto& [key, carriers] : inv) m.inversions.push_back(Inversion{key.first, key.second, std::move(carriers)});

    // Distances between every two genomes on the units both hold.
    m.breakpoints.assign(G * G, 0);
    m.dcj.assign(G * G, 0);
    // Complete genomes that hold the same units (the usual pair) are compared
    // on their adjacencies, worked out once per genome.
    std::vector<std::vector<std::uint32_t>> partners(G);
    std::vector<std::size_t> content(G, 0);
    {
        std::map<std::vector<bool>, std::size_t> classes;
        for (std::size_t k = 0; k < G; ++k) {
            std::vector<bool> held(m.units.size());
            for (std::size_t u = 0; u < m.units.size(); ++u) held[u] = m.genomes[k].places[u].present;
            content[k] = classes.emplace(std::move(held), classes.size()).first->second;
            if (!m.genomes[k].draft) arrangement::partnerEnds(m.genomes[k].order, m.units.size(), partners[k]);
        }
    }
    arrangement::SparseComparer sparse;
    for (std::size_t x = 0; x < G; ++x) {
        for (std::size_t y = x + 1; y < G; ++y) {
            const GenomeView &gx = m.genomes[x], &gy = m.genomes[y];
            if (!gx.draft && !gy.draft && content[x] == content[y]) {
                const arrangement::Distance d = sparse.compare(partners[x], partners[y], gx.order.size());
                m.breakpoints[x * G + y] = m.breakpoints[y * G + x] = d.breakpointsA;
                m.dcj[x * G + y] = m.dcj[y * G + x] = d.dcj;
                continue;
            }
            restrict(gx.order, gx.orderRecords, gx.draft, gy.order, gy.orderRecords, gy.draft, m.units.size(), rs);
            const arrangement::Distance d =
                ws.compare(SignedOrder{rs.a, rs.ra}, SignedOrder{rs.b, rs.rb});
            const std::uint64_t bp = std::max(d.breakpointsA, d.breakpointsB);
            m.breakpoints[x * G + y] = m.breakpoints[y * G + x] = bp;
            m.dcj[x * G + y] = m.dcj[y * G + x] = d.dcj;
        }
    }
    std::vector<double> dist(m.dcj.begin(), m.dcj.end());
    std::vector<std::string> names;
    for (const GenomeView& g : m.genomes) names.push_back(g.name);
    arrangement::Tree tree = arrangement::neighbourJoining(dist, names);
    m.newick = std::move(tree.newick);
    m.treeOrder = std::move(tree.leafOrder);

    writeTables(m, opt, result);
    result.files.emplace_back(".svg", drawPicture(m));
    std::size_t core = 0;
    std::int64_t coreBp = 0;
    for (const Unit& u : m.units) {
        core += u.core;
        if (u.core) coreBp += u.length();
    }
    result.summary = std::to_string(G) + " genomes, " + std::to_string(m.units.size()) + " units (" +
                     std::to_string(core) + " core, " + std::to_string(coreBp) + " bp), " +
                     std::to_string(m.types.size()) + " arrangement types, " + std::to_string(m.inversions.size()) +
                     " inversions" + (m.repeats ? ", " + std::to_string(m.insertions.size()) + " repeat insertions" : "") +
                     "\n";
    return true;
}

}  // namespace spine::cohort
