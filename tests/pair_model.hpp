// pairCoords' rules written out with plain hash maps and sorted lists: the
// reference that the unit tests and the fuzzer compare the program with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decimal.hpp"
#include "lines.hpp"
#include "text.hpp"

namespace spine::model {

// The rules written out as plainly as possible: four tables keyed by start, in
// which a later write replaces an earlier one, and two sorted start lists that
// keep every row. The fast program must agree with it on any input.
inline std::string referenceHomBlk(std::string_view input) {
    std::unordered_map<std::int64_t, std::int64_t> en1Map, homMap, en2Map, ord;
    std::unordered_map<std::int64_t, bool> reverse;
    std::vector<std::int64_t> slice1, slice2;
    spine::LineReader in(input);
    std::string_view line, f[4];
    std::string scratch;
    while (in.next(line) == spine::LineReader::Status::Line) {
        if (spine::splitTabs(line, f, 4) < 4) return "short line";
        std::int64_t st1 = spine::parseDecimal(f[0]), en1 = spine::parseDecimal(f[1]), st2, en2;
        const bool rev = spine::containsChar(f[2], '-');
        if (rev) {
            st2 = spine::parseDecimal(spine::removeAll(f[2], "-", scratch));
            en2 = spine::parseDecimal(spine::removeAll(f[3], "-", scratch));
        } else {
            st2 = spine::parseDecimal(f[2]);
            en2 = spine::parseDecimal(f[3]);
        }
        if (st1 > en1) std::swap(st1, en1);
        if (st2 > en2) std::swap(st2, en2);
        en1Map[st1] = en1;
        en2Map[st2] = en2;
        homMap[st1] = st2;
        reverse[st2] = rev;
        slice1.push_back(st1);
        slice2.push_back(st2);
    }
    std::sort(slice1.begin(), slice1.end());
    std::sort(slice2.begin(), slice2.end());
    std::string out;
    if (slice1.empty()) return out;
    const std::int64_t anchor = homMap[slice1[0]];
    std::vector<std::int64_t> order;
    for (auto v : slice2)
        if (v >= anchor) order.push_back(v);
    for (auto v : slice2)
        if (v < anchor) order.push_back(v);
    for (std::size_t k = 0; k < order.size(); ++k) ord[order[k]] = static_cast<std::int64_t>(k + 1);
    for (std::size_t i = 0; i < slice1.size(); ++i) {
        const std::int64_t s = slice1[i], t = homMap[s];
        const std::string sign = reverse[t] ? "-" : "";
        out += std::to_string(s) + "\t" + std::to_string(en1Map[s]) + "\t1_HomBlock_" + std::to_string(i + 1) + "\t" +
               sign + std::to_string(t) + "\t" + sign + std::to_string(en2Map[t]) + "\t2_HomBlock_" +
               std::to_string(ord[t]) + "\n";
    }
    return out;
}

}  // namespace spine::model
