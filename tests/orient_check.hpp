// An independent check of an oriented backbone: every output row is taken back
// through the map to the input row it came from, as a user would do by hand
// (an aligned row may have lost fewer than 100 bases past a record's end).
// Used by the unit tests and the fuzz target. Returns "" when everything holds,
// otherwise what failed.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lines.hpp"

namespace spine::testing {

struct MapLine {
    std::string name;
    std::int64_t length = 0, origStart = 0, newStart = 0;
    bool turned = false;
    std::int64_t forward = 0, reverse = 0, unit = 0;
};

inline std::vector<std::string_view> splitOn(std::string_view s, char sep) {
    std::vector<std::string_view> v;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = s.find(sep, from);
        v.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return v;
        from = at + 1;
    }
}

// A whole number (optional sign, digits); one beyond the int64 range stands for
// the nearest bound, as the programs read it.
inline bool toInt(std::string_view s, std::int64_t& v) {
    const bool negative = !s.empty() && s[0] == '-';
    std::string_view digits = s;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range) v = negative ? INT64_MIN : INT64_MAX;
    return true;
}

inline bool parseMap(std::string_view text, std::vector<MapLine>& map) {
    for (std::string_view line : splitOn(text, '\n')) {
        if (line.empty()) continue;
        const auto f = splitOn(line, '\t');
        if (f.size() != 8 || (f[4] != "+" && f[4] != "-")) return false;
        MapLine m;
        m.name = std::string(f[0]);
        m.turned = f[4] == "-";
        if (!toInt(f[1], m.length) || !toInt(f[2], m.origStart) || !toInt(f[3], m.newStart) ||
            !toInt(f[5], m.forward) || !toInt(f[6], m.reverse) || !toInt(f[7], m.unit))
            return false;
        map.push_back(m);
    }
    return true;
}

// Original position of oriented position x (> 0), or 0 when no record holds it.
inline std::int64_t backToOriginal(const std::vector<MapLine>& map, std::int64_t x, bool* turned) {
    for (const MapLine& m : map) {
        if (x < m.newStart || x >= m.newStart + m.length) continue;
        *turned = m.turned;
        return m.turned ? m.origStart + m.length - 1 - (x - m.newStart) : m.origStart + (x - m.newStart);
    }
    return 0;
}

inline std::string checkOriented(std::string_view input, std::string_view output, std::string_view mapText) {
    std::vector<MapLine> map;
    if (!parseMap(mapText, map)) return "map lines are not name, 3 numbers, strand, 3 numbers";
    // The records tile the oriented genome, each once.
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;
        std::int64_t orig = 1;
        for (const MapLine& m : map) {
            if (m.origStart != orig) return "original starts are not the running sum of lengths";
            orig += m.length;
            spans.emplace_back(m.newStart, m.length);
        }
        std::sort(spans.begin(), spans.end());
        std::int64_t at = 1;
        for (auto [s, len] : spans) {
            if (len == 0) continue;
            if (s != at) return "records do not tile the oriented genome";
            at += len;
        }
    }
    std::vector<std::string_view> in, out = splitOn(output, '\n');
    {
        LineReader r(input);
        std::string_view l;
        while (r.next(l) == LineReader::Status::Line) in.push_back(l);
    }
    if (!out.empty() && out.back().empty()) out.pop_back();
    std::size_t o = 0;
    for (std::string_view line : in) {
        const auto f = splitOn(line, '\t');
        std::int64_t v[4] = {0, 0, 0, 0};
        const bool isRow = f.size() == 4 && toInt(f[0], v[0]) && toInt(f[1], v[1]) && toInt(f[2], v[2]) &&
                           toInt(f[3], v[3]);
        if (!isRow || (v[2] == 0 && v[3] == 0)) {
            if (o >= out.size() || out[o] != line) return "a header or genome-1-only row is not copied unchanged";
            ++o;
            continue;
        }
        const std::string g1 = std::string(f[0]) + "\t" + std::string(f[1]) + "\t";
        const bool genome1 = v[0] != 0 || v[1] != 0;
        const std::int64_t lo = std::min(v[2] < 0 ? -v[2] : v[2], v[3] < 0 ? -v[3] : v[3]);
        const std::int64_t hi = std::max(v[2] < 0 ? -v[2] : v[2], v[3] < 0 ? -v[3] : v[3]);
        // A genome-2-only row comes out as one piece per unit it runs through.
        std::size_t pieces = 1;
        if (!genome1) {
            std::int64_t lastUnit = -1;
            pieces = 0;
            for (const MapLine& m : map) {
                if (m.length == 0 || m.origStart > hi || m.origStart + m.length - 1 < lo) continue;
                if (m.unit != lastUnit) ++pieces;
                lastUnit = m.unit;
            }
        }
        // Take the row's pieces back; they must cover the original segment.
        std::vector<std::pair<std::int64_t, std::int64_t>> back;
        std::vector<std::int64_t> newLeft;
        for (std::size_t k = 0; k < pieces; ++k) {
            if (o >= out.size() || !out[o].starts_with(g1)) return "an output row lost its genome-1 text";
            const auto g = splitOn(out[o].substr(g1.size()), '\t');
            std::int64_t a, b;
            if (g.size() != 2 || !toInt(g[0], a) || !toInt(g[1], b) || a == 0 || b == 0 || (a < 0) != (b < 0))
                return "an output row has no genome-2 segment";
            newLeft.push_back(std::min(a < 0 ? -a : a, b < 0 ? -b : b));
            bool ta = false, tb = false;
            const std::int64_t oa = backToOriginal(map, a < 0 ? -a : a, &ta);
            const std::int64_t ob = backToOriginal(map, b < 0 ? -b : b, &tb);
            if (oa == 0 || ob == 0) return "an output end lies in no record";
            if (ta != tb) return "a segment's ends lie in records turned differently";
            const bool neg = (a < 0) != ta;
            // A turned record reverses the segment: its ends swap back.
            std::int64_t ra = ta ? ob : oa, rb = ta ? oa : ob;
            if (neg) ra = -ra, rb = -rb;
            back.emplace_back(ra, rb);
            ++o;
        }
        if (genome1) {
            if (back.size() != 1) return "an aligned row does not map back to its input row";
            if (back[0].first == v[2] && back[0].second == v[3]) continue;
            // Or clipped: fewer than 100 bases cut off at an end that is now a
            // record's end, on the same strand, in the same order.
            const auto [a, b] = back[0];
            if ((a < 0) != (v[2] < 0) || ((a < 0 ? -a : a) <= (b < 0 ? -b : b)) != ((v[2] < 0 ? -v[2] : v[2]) <= (v[3] < 0 ? -v[3] : v[3])))
                return "an aligned row does not map back to its input row";
            const std::int64_t blo = std::min(a < 0 ? -a : a, b < 0 ? -b : b);
            const std::int64_t bhi = std::max(a < 0 ? -a : a, b < 0 ? -b : b);
            auto recordStartsAt = [&](std::int64_t x) {
                return std::any_of(map.begin(), map.end(), [&](const MapLine& m) { return m.origStart == x; });
            };
            if (blo < lo || bhi > hi || (blo > lo && (blo - lo >= 100 || !recordStartsAt(blo))) ||
                (bhi < hi && (hi - bhi >= 100 || !recordStartsAt(bhi + 1))))
                return "an aligned row does not map back to its input row";
            continue;
        }
        // Pieces of a genome-2-only row: same sign, together exactly the segment.
        const bool neg = v[2] < 0;
        std::vector<std::pair<std::int64_t, std::int64_t>> iv;
        for (auto [a, b] : back) {
            if ((a < 0) != neg) return "a piece changed strand";
            a = a < 0 ? -a : a;
            b = b < 0 ? -b : b;
            iv.emplace_back(std::min(a, b), std::max(a, b));
        }
        if (!std::is_sorted(newLeft.begin(), newLeft.end())) return "the pieces are not in genome-2 order";
        std::sort(iv.begin(), iv.end());
        std::int64_t at = lo;
        for (auto [a, b] : iv) {
            if (a != at) return "the pieces of a genome-2-only row do not cover it";
            at = b + 1;
        }
        if (at != hi + 1) return "the pieces of a genome-2-only row do not reach its end";
    }
    if (o != out.size()) return "more output rows than input rows account for";
    return "";
}

}  // namespace spine::testing
