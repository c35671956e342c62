// A plain model of what spineStats counts, written from the definitions without
// the program's shortcuts: the listing split with std::string, inversions as
// joins between neighbouring rows of a circle, breakpoints looked up in a set of
// genome 2's adjacencies, and the DCJ distance found by breadth-first search
// over the genomes that double-cut-and-join operations reach (small n only).
// The unit tests and the fuzz target compare spineStats with it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lines.hpp"

namespace spine::model {

// The DCJ distance between two genomes made of n blocks, each given as a
// signed circular order (values +-1..+-n): the length of a shortest series of
// operations that cut two adjacencies {p, q}, {r, s} and rejoin them as {p, r},
// {q, s} or {p, s}, {q, r}. Genomes are perfect matchings of the 2n block ends
// (end 2(b-1) the tail of block b, 2(b-1)+1 its head); circles may split and
// merge on the way. Exponential: n <= 7.
inline std::uint64_t bfsDcj(const std::vector<int>& from, const std::vector<int>& to) {
    const std::size_t n = from.size();
    const auto matching = [n](const std::vector<int>& order) {
        std::string mate(2 * n, '\0');
        for (std::size_t k = 0; k < n; ++k) {
            const int x = order[k], y = order[(k + 1) % n];
            const std::size_t bx = static_cast<std::size_t>(std::abs(x)) - 1, by = static_cast<std::size_t>(std::abs(y)) - 1;
            const std::size_t right = x > 0 ? 2 * bx + 1 : 2 * bx;  // the end of x facing y
            const std::size_t left = y > 0 ? 2 * by : 2 * by + 1;   // the end of y facing x
            mate[right] = static_cast<char>(left);
            mate[left] = static_cast<char>(right);
        }
        return mate;
    };
    const auto start = matching(from), goal = matching(to);
    std::unordered_map<std::string, std::uint64_t> dist{{start, 0}};
    std::queue<std::string> todo;
    todo.push(start);
    while (!todo.empty()) {
        const auto g = todo.front();
        todo.pop();
        const std::uint64_t d = dist[g];
        if (g == goal) return d;
        for (std::size_t p = 0; p < 2 * n; ++p) {
            const std::size_t q = static_cast<std::size_t>(g[p]);
            if (q < p) continue;
            for (std::size_t r = p + 1; r < 2 * n; ++r) {
                const std::size_t s = static_cast<std::size_t>(g[r]);
                if (r == q || s < r) continue;
                for (int way = 0; way < 2; ++way) {
                    auto h = g;
                    const std::size_t a = way ? s : r, b = way ? r : s;  // p joins a, q joins b
                    h[p] = static_cast<char>(a);
                    h[a] = static_cast<char>(p);
                    h[q] = static_cast<char>(b);
                    h[b] = static_cast<char>(q);
                    if (dist.emplace(h, d + 1).second) todo.push(h);
                }
            }
        }
    }
    return UINT64_MAX;
}

// Breakpoints of genome 1 = +1 ... +n against a signed circular order.
inline std::uint64_t setBreakpoints(const std::vector<int>& order2) {
    const std::size_t n = order2.size();
    if (n <= 1) return 0;
    std::set<std::pair<int, int>> adj;
    for (std::size_t k = 0; k < n; ++k) adj.emplace(order2[k], order2[(k + 1) % n]);
    std::uint64_t b = 0;
    for (int a = 1; a <= static_cast<int>(n); ++a) {
        const int c = a == static_cast<int>(n) ? 1 : a + 1;
        if (!adj.count({a, c}) && !adj.count({-c, -a})) ++b;
    }
    return b;
}

struct StatsModel {
    bool listing = true;  // every line a listing line
    std::uint64_t rows = 0, collinear = 0, backboneBlocks = 0, backboneRows = 0, homRows = 0, rcRows = 0;
    std::uint64_t inversions = 0;
    bool permutation = false;
    std::optional<std::uint64_t> breakpoints, dcj;  // dcj only for n <= maxDcjRows
};

inline std::optional<std::int64_t> modelNumber(const std::string& s) {
    std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (i == s.size()) return std::nullopt;
    __extension__ typedef __int128 Wide;
    Wide v = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return std::nullopt;
        v = std::min<Wide>(v * 10 + (s[k] - '0'), Wide{1} << 64);
    }
    if (s[0] == '-') v = -v;
    return static_cast<std::int64_t>(std::clamp<Wide>(v, INT64_MIN, INT64_MAX));
}

inline StatsModel modelStats(const std::string& file, std::size_t maxDcjRows = 6) {
    StatsModel m;
    const auto notAListing = [] {
        StatsModel bad;
        bad.listing = false;
        return bad;
    };
    std::vector<std::string> lines;
    {
        LineReader in{std::string_view(file)};
        std::string_view l;
        while (in.next(l) == LineReader::Status::Line) lines.emplace_back(l);
    }
    std::vector<std::int64_t> circ2;
    std::vector<bool> rev;
    std::set<std::string> blocks;
    bool prevForward = false;
    std::int64_t prevOrdinal = 0;
    for (const std::string& line : lines) {
        std::vector<std::string> f;
        std::size_t from = 0;
        for (;;) {
            const std::size_t t = line.find('\t', from);
            f.push_back(line.substr(from, t == std::string::npos ? std::string::npos : t - from));
            if (t == std::string::npos) break;
            from = t + 1;
        }
        const std::size_t n = f.size();
        if (n < 9) return notAListing();
        for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}, n - 3, n - 2})
            if (!modelNumber(f[i])) return notAListing();
        const std::string& label = f[n - 1];
        const bool reverse = f[3][0] == '-';
        // The genome-2 ordinal: the sixth field without any "2_HomBlock_".
        std::string name, rest = f[5];
        for (std::size_t at; (at = rest.find("2_HomBlock_")) != std::string::npos;) {
            name += rest.substr(0, at);
            rest = rest.substr(at + 11);
        }
        name += rest;
        const std::int64_t ordinal = modelNumber(name).value_or(0);
        ++m.rows;
        if (label == "HOM") ++m.homRows;
        else if (label == "RC") ++m.rcRows;
        else {
            ++m.backboneRows;
            blocks.insert(label);
        }
        if (!reverse && (!prevForward || static_cast<std::uint64_t>(ordinal) - static_cast<std::uint64_t>(prevOrdinal) != 1))
            ++m.collinear;
        prevForward = !reverse;
        prevOrdinal = ordinal;
        circ2.push_back(*modelNumber(f[n - 2]));
        rev.push_back(reverse);
    }
    m.backboneBlocks = blocks.size();
    const std::size_t n = circ2.size();
    std::vector<int> order2(n, 0);
    m.permutation = true;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t c = circ2[i];
        if (c < 1 || static_cast<std::uint64_t>(c) > n || order2[c - 1] != 0) {
            m.permutation = false;
            break;
        }
        order2[c - 1] = rev[i] ? -static_cast<int>(i + 1) : static_cast<int>(i + 1);
    }
    // Inversions: reverse rows minus the joins between neighbours on the circle
    // of genome 1; a circle of joins is one inversion.
    std::uint64_t reverseRows = 0, joinsCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!rev[i]) continue;
        ++reverseRows;
        const std::size_t j = (i + 1) % n;
        if (n < 2 || !rev[j]) continue;
        const std::int64_t a = circ2[i], b = circ2[j];
        if (static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b) == 1 ||
            (m.permutation && a == 1 && static_cast<std::uint64_t>(b) == n))
            ++joinsCount;
    }
    m.inversions = reverseRows - joinsCount + (n >= 2 && joinsCount == n ? 1 : 0);
    if (m.permutation) {
        m.breakpoints = setBreakpoints(order2);
        if (n <= maxDcjRows) {
            std::vector<int> order1(n);
            for (std::size_t i = 0; i < n; ++i) order1[i] = static_cast<int>(i + 1);
            m.dcj = n == 0 ? 0 : bfsDcj(order2, order1);
        }
    }
    return m;
}

}  // namespace spine::model
