#include "arrangement.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace spine::arrangement {

namespace {

constexpr std::uint32_t kLoose = 0xffffffffu;

// The end of a block that faces the next block of its genome (the head of a
// forward block, the tail of a reversed one), and the end that faces back.
inline std::uint32_t endFacingNext(std::int32_t s) {
    const std::uint32_t b = static_cast<std::uint32_t>(s > 0 ? s : -s) - 1;
    return s > 0 ? 2 * b + 1 : 2 * b;
}
inline std::uint32_t endFacingBack(std::int32_t s) {
    const std::uint32_t b = static_cast<std::uint32_t>(s > 0 ? s : -s) - 1;
    return s > 0 ? 2 * b : 2 * b + 1;
}

}  // namespace

bool isSignedPermutation(std::span<const std::int32_t> order) {
    const std::size_t n = order.size();
    std::vector<std::uint8_t> seen(n, 0);
    for (std::int32_t s : order) {
        if (s == 0 || s == std::numeric_limits<std::int32_t>::min()) return false;
        const std::size_t b = static_cast<std::size_t>(s > 0 ? s : -s);
        if (b > n || seen[b - 1]) return false;
        seen[b - 1] = 1;
    }
    return true;
}

void Workspace::link(SignedOrder g, std::vector<std::uint32_t>& mate, std::uint64_t& loosePairs) {
    const std::size_t n = g.blocks.size();
    mate.assign(2 * n, kLoose);
    loosePairs = 0;
    const bool draft = !g.records.empty();
    for (std::size_t p = 0; p < n; ++p) {
        const std::size_t q = p + 1 == n ? 0 : p + 1;
        if (draft && g.records[p] != g.records[q]) {
            ++loosePairs;
            continue;
        }
        const std::uint32_t x = endFacingNext(g.blocks[p]), y = endFacingBack(g.blocks[q]);
        mate[x] = y;
        mate[y] = x;
    }
}

Distance Workspace::compare(SignedOrder a, SignedOrder b) {
    Distance d;
    const std::size_t n = a.blocks.size();
    if (n == 0) return d;
    link(a, mateA_, d.loosePairsA);
    link(b, mateB_, d.loosePairsB);
    // A genome of one contig is still one circle: its only neighbour pair is
    // the block with itself, which no record boundary can cut.
    const std::size_t ends = 2 * n;
    for (std::size_t e = 0; e < ends; ++e) {
        const std::uint32_t f = mateA_[e];
        if (f != kLoose && e < f) {
            const std::uint32_t m = mateB_[e];
            if (m != f && !(m == kLoose && mateB_[f] == kLoose)) ++d.breakpointsA;
        }
        const std::uint32_t g = mateB_[e];
        if (g != kLoose && e < g) {
            const std::uint32_t m = mateA_[e];
            if (m != g && !(m == kLoose && mateA_[g] == kLoose)) ++d.breakpointsB;
        }
    }
    // Components: paths first, walked from each loose end, then cycles.
    seen_.assign(ends, 0);
    std::uint64_t cycles = 0, aa = 0, bb = 0, ab = 0;
    for (std::size_t e0 = 0; e0 < ends; ++e0) {
        if (seen_[e0]) continue;
        const bool looseA = mateA_[e0] == kLoose, looseB = mateB_[e0] == kLoose;
        if (!looseA && !looseB) continue;
        if (looseA && looseB) {
            seen_[e0] = 1;
            ++ab;
            continue;
        }
        // Walk away from the loose side until the other end of the path.
        std::uint32_t e = static_cast<std::uint32_t>(e0);
        bool viaA = looseB;  // the next edge to take
        for (;;) {
            seen_[e] = 1;
            const std::uint32_t f = viaA ? mateA_[e] : mateB_[e];
            if (f == kLoose) {
                // e is the far end; it is loose in the genome of the edge it lacks.
                const bool startA = looseA, endA = viaA;
                if (startA && endA) ++aa;
                else if (!startA && !endA) ++bb;
                else ++ab;
                break;
            }
            e = f;
            seen_[e] = 1;
            viaA = !viaA;
        }
    }
    for (std::size_t e0 = 0; e0 < ends; ++e0) {
        if (seen_[e0]) continue;
        ++cycles;
        std::uint32_t e = static_cast<std::uint32_t>(e0);
        do {
            seen_[e] = 1;
            const std::uint32_t f = mateA_[e];
            seen_[f] = 1;
            e = mateB_[f];
        } while (e != e0);
    }
    d.dcj = n - (cycles + aa + bb + ab / 2);
    return d;
}

void partnerEnds(std::span<const std::int32_t> order, std::size_t blocks, std::vector<std::uint32_t>& partner) {
    partner.assign(2 * blocks, kNoEnd);
    const std::size_t n = order.size();
    for (std::size_t p = 0; p < n; ++p) {
        const std::uint32_t x = endFacingNext(order[p]), y = endFacingBack(order[p + 1 == n ? 0 : p + 1]);
        partner[x] = y;
        partner[y] = x;
    }
}

Distance SparseComparer::compare(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, std::size_t held) {
    Distance d;
    const std::size_t ends = a.size();
    if (stamp_.size() < ends) stamp_.assign(ends, 0);
    if (++now_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        now_ = 1;
    }
    // Ends whose partners agree close 2-cycles; the rest form the components
    // that count. A differing adjacency of A is a breakpoint of A (complete
    // genomes: no loose ends), and the same for B.
    std::uint64_t differing = 0, cycles = 0;
    for (std::size_t e = 0; e < ends; ++e) {
        if (a[e] == b[e] || stamp_[e] == now_) continue;
        // A component through e: alternate A and B partners until back at e.
        std::uint32_t x = static_cast<std::uint32_t>(e);
        do {
            stamp_[x] = now_;
            const std::uint32_t y = a[x];
            stamp_[y] = now_;
            differing += 2;
            x = b[y];
        } while (x != e);
        ++cycles;
    }
    const std::uint64_t same = 2 * held - differing;  // ends in 2-cycles
    cycles += same / 2;
    d.breakpointsA = d.breakpointsB = differing / 2;
    d.dcj = held - cycles;
    return d;
}

namespace {

// Up to four decimals, trailing zeros dropped; never "-0".
void appendLength(std::string& s, double v) {
    if (!(v > 0)) v = 0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
    while (t.back() == '0') t.remove_suffix(1);
    if (t.back() == '.') t.remove_suffix(1);
    s += t;
}

struct Node {
    std::size_t leaf = 0;  // leaf number when it is a leaf
    int left = -1, right = -1;
    double lengthLeft = 0, lengthRight = 0;
};

void writeNode(const std::vector<Node>& nodes, int id, std::span<const std::string> names, std::string& s,
               std::vector<std::size_t>& order) {
    const Node& nd = nodes[static_cast<std::size_t>(id)];
    if (nd.left < 0) {
        s += newickLabel(names[nd.leaf]);
        order.push_back(nd.leaf);
        return;
    }
    s += '(';
    writeNode(nodes, nd.left, names, s, order);
    s += ':';
    appendLength(s, nd.lengthLeft);
    s += ',';
    writeNode(nodes, nd.right, names, s, order);
    s += ':';
    appendLength(s, nd.lengthRight);
    s += ')';
}

}  // namespace

std::string newickLabel(std::string_view name) {
    bool bare = !name.empty();
    for (char c : name) {
        if (c == '(' || c == ')' || c == '[' || c == ']' || c == '\'' || c == ':' || c == ';' || c == ',' || c == ' ' ||
            c == '\t' || c == '\n' || c == '\r')
            bare = false;
    }
    if (bare) return std::string(name);
    std::string s = "'";
    for (char c : name) {
        if (c == '\'') s += '\'';
        s += c;
    }
    s += '\'';
    return s;
}

std::optional<ListingDistance> compareWithListing(std::span<const std::uint32_t> circ2, const Bits& reverse,
                                                  std::span<const std::uint32_t> record) {
    const std::size_t n = circ2.size();
    constexpr std::uint32_t kEmpty = 0xffffffffu;
    // at[p]: the row at position p of genome 2 (0-based).
    BigArray<std::uint32_t> at(n);
    std::fill(at.begin(), at.end(), kEmpty);
    for (std::size_t r = 0; r < n; ++r) {
        const std::uint32_t c = circ2[r];
        if (c == 0 || c > n || at[c - 1] != kEmpty) return std::nullopt;
        at[c - 1] = static_cast<std::uint32_t>(r);
    }
    ListingDistance d;
    if (n == 0) return d;
    const bool draft = !record.empty();

    const auto next = [n](std::size_t p) { return p + 1 == n ? 0 : p + 1; };
    const auto prev = [n](std::size_t p) { return p == 0 ? n - 1 : p - 1; };

    // Block ends: end 2r is the tail (start) of row r, 2r + 1 its head.
    // Genome 1 joins the head of r to the tail of r + 1. Genome 2 joins the
    // end of each block that points along the circle (the head of a forward
    // block, the tail of a reversed one) to the end of the next block that
    // points back, unless the two blocks lie in different records of a draft:
    // then both ends are loose (kLoose).
    constexpr std::size_t kLoose = static_cast<std::size_t>(-1);
    const auto mate1 = [&](std::size_t e) -> std::size_t {
        const std::size_t r = e / 2;
        return (e & 1) ? 2 * next(r) : 2 * prev(r) + 1;
    };
    const auto mate2 = [&](std::size_t e) -> std::size_t {
        const std::size_t r = e / 2;
        const bool head = e & 1;
        const std::size_t p = circ2[r] - 1;
        // The end that faces the following block in genome 2.
        const bool facesNext = head != reverse[r];
        const std::size_t s = at[facesNext ? next(p) : prev(p)];
        if (draft && record[s] != record[r]) return kLoose;
        if (facesNext) return reverse[s] ? 2 * s + 1 : 2 * s;  // the end of s that faces back
        return reverse[s] ? 2 * s : 2 * s + 1;                  // the end of s that faces forward
    };

    // Breakpoints: adjacency (+a, +b) of genome 1, b = a + 1 round the circle,
    // is kept when genome 2 joins the head of a to the tail of b (+a +b, or
    // -b -a), or leaves both loose.
    if (n > 1) {
        for (std::size_t a = 0; a < n; ++a) {
            const std::size_t m = mate2(2 * a + 1);
            const bool kept = m == 2 * next(a) || (m == kLoose && mate2(2 * next(a)) == kLoose);
            if (!kept) ++d.breakpoints;
        }
    }

    // Components of the adjacency graph: every end has one partner in genome 1
    // and at most one in genome 2, so alternating between them runs along
    // paths (from a loose end to a loose end) and round cycles.
    Bits seen;
    seen.resize(2 * n);
    std::uint64_t components = 0;
    if (draft) {
        for (std::size_t e0 = 0; e0 < 2 * n; ++e0) {
            if (seen[e0] || mate2(e0) != kLoose) continue;
            ++components;
            std::size_t e = e0;
            for (;;) {
                seen.set(e, true);
                const std::size_t f = mate1(e);
                seen.set(f, true);
                if ((e = mate2(f)) == kLoose) break;
            }
        }
    }
    for (std::size_t e0 = 0; e0 < 2 * n; ++e0) {
        if (seen[e0]) continue;
        ++components;
        std::size_t e = e0;
        do {
            seen.set(e, true);
            const std::size_t f = mate1(e);
            seen.set(f, true);
            e = mate2(f);
        } while (e != e0);
    }
    d.dcj = n - components;
    if (draft) {
        for (std::size_t p = 0; p < n; ++p) d.joins += record[at[p]] != record[at[next(p)]];
    }
    return d;
}

Tree neighbourJoining(std::span<const double> d, std::span<const std::string> names) {
    Tree t;
    const std::size_t n = names.size();
    if (n == 0) {
        t.newick = ";\n";
        return t;
    }
    if (n == 1) {
        t.newick = newickLabel(names[0]) + ";\n";
        t.leafOrder.push_back(0);
        return t;
    }
    std::vector<Node> nodes;
    nodes.reserve(2 * n);
    std::vector<int> active(n);  // node of each active row
    for (std::size_t i = 0; i < n; ++i) {
        nodes.push_back(Node{i, -1, -1, 0, 0});
        active[i] = static_cast<int>(i);
    }
    // The working matrix, compacted as rows leave.
    std::vector<double> m(d.begin(), d.end());
    std::size_t stride = n, r = n;
    std::vector<double> sum(n);
    const auto at = [&](std::size_t i, std::size_t j) -> double& { return m[i * stride + j]; };
    while (r > 3) {
        for (std::size_t i = 0; i < r; ++i) {
            double s = 0;
            for (std::size_t j = 0; j < r; ++j) s += at(i, j);
            sum[i] = s;
        }
        std::size_t bi = 0, bj = 1;
        double best = std::numeric_limits<double>::infinity();
        const double k = static_cast<double>(r - 2);
        for (std::size_t i = 0; i < r; ++i) {
            const double* row = &m[i * stride];
            for (std::size_t j = i + 1; j < r; ++j) {
                const double q = k * row[j] - sum[i] - sum[j];
                if (q < best) {
                    best = q;
                    bi = i;
                    bj = j;
                }
            }
        }
        const double dij = at(bi, bj);
        const double li = dij / 2 + (sum[bi] - sum[bj]) / (2 * k), lj = dij - li;
        nodes.push_back(Node{0, active[bi], active[bj], li, lj});
        const int u = static_cast<int>(nodes.size() - 1);
        for (std::size_t x = 0; x < r; ++x) {
            if (x == bi || x == bj) continue;
            const double v = (at(bi, x) + at(bj, x) - dij) / 2;
            at(bi, x) = v;
            at(x, bi) = v;
        }
        at(bi, bi) = 0;
        active[bi] = u;
        // Row bj leaves: the rows after it move up one, keeping their order.
        for (std::size_t x = 0; x < r; ++x) {
            double* row = &m[x * stride];
            std::copy(row + bj + 1, row + r, row + bj);
        }
        for (std::size_t x = bj; x + 1 < r; ++x) std::copy(&m[(x + 1) * stride], &m[(x + 1) * stride] + r - 1, &m[x * stride]);
        active.erase(active.begin() + static_cast<std::ptrdiff_t>(bj));
        --r;
    }
    std::string& s = t.newick;
    s += '(';
    if (r == 2) {
        const double half = at(0, 1) / 2;
        writeNode(nodes, active[0], names, s, t.leafOrder);
        s += ':';
        appendLength(s, half);
        s += ',';
        writeNode(nodes, active[1], names, s, t.leafOrder);
        s += ':';
        appendLength(s, half);
    } else {
        const double a = at(0, 1), b = at(0, 2), c = at(1, 2);
        const double len[3] = {(a + b - c) / 2, (a + c - b) / 2, (b + c - a) / 2};
        for (std::size_t i = 0; i < 3; ++i) {
            if (i) s += ',';
            writeNode(nodes, active[i], names, s, t.leafOrder);
            s += ':';
            appendLength(s, len[i]);
        }
    }
    s += ");\n";
    return t;
}

}  // namespace spine::arrangement
