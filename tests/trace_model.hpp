// A literal model of spineTrace's rules with string-keyed maps and the plain
// quadratic backbone scan: slow, obviously faithful, and the reference that the
// unit tests and the fuzzer compare the program with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "decimal.hpp"
#include "lines.hpp"
#include "text.hpp"

namespace spine::model {

// The selection as a plain scan over all smaller ranks for every candidate, with
// no bound on the distance of a neighbour.
inline std::vector<std::uint8_t> scanSelect(const std::vector<std::int64_t>& end1, const std::vector<std::int64_t>& end2) {
    // Index r - 1 holds rank r, longest block first, so every neighbour scanned has already been
    // decided.
    const std::size_t n = end1.size();
    std::vector<std::uint8_t> ortho(n, 0);
    // Ranks 1 and 2 are taken without a test; the order check starts at rank 3.
    for (std::size_t r = 0; r < n && r < 2; ++r) ortho[r] = 1;
    // Declared outside the loop on purpose of the result: when a candidate has no accepted block
    // before it, the rank found for an earlier candidate still applies, or rank 0, which e2 reads
    // as position 0.
    std::size_t upBlock1Rank = 0, downBlock1Rank = 0;
    auto e2 = [&](std::size_t rank) { return rank == 0 ? std::int64_t{0} : end2[rank - 1]; };
    for (std::size_t i = 3; i <= n; ++i) {
        bool haveUp = false, haveDown = false;
        std::int64_t up1Diff = 0, down1Diff = 0;
        for (std::size_t k = 1; k < i; ++k) {
            if (ortho[k - 1] != 1) continue;
            // Positive means block k ends after the candidate in genome 1, negative before it. The
            // smallest positive and the largest negative difference give the nearest accepted
            // neighbours; on equal differences the smaller rank stays.
            std::int64_t d = wrapSub(end1[k - 1], end1[i - 1]);
            if (d > 0 && (!haveDown || d < down1Diff)) {
                down1Diff = d;
                downBlock1Rank = k;
                haveDown = true;
            } else if (d < 0 && (!haveUp || d > up1Diff)) {
                up1Diff = d;
                upBlock1Rank = k;
                haveUp = true;
            }
        }
        std::int64_t c = end2[i - 1];
        // The candidate must lie between the same neighbours in genome 2. With end1 and end2 both
        // {10, 4, 7}, rank 3 has up = rank 2 and down = rank 1, and 7 - 4 > 0 and 7 - 10 < 0
        // accept it.
        bool take = wrapSub(c, e2(upBlock1Rank)) > 0;
        if (haveDown) take = take && wrapSub(c, e2(downBlock1Rank)) < 0;
        ortho[i - 1] = take;
    }
    return ortho;
}

// spineTrace's rules written out with string-keyed maps, row by row.
inline std::string modelTrace(const std::string& file) {
    std::vector<std::string> lines;
    {
        LineReader in{std::string_view(file)};
        std::string_view l;
        while (in.next(l) == LineReader::Status::Line) lines.emplace_back(l);
    }
    std::string scratch;
    auto rankOf = [&](std::string_view col5) { return parseDecimal(removeAll(col5, "2_HomBlock_", scratch)); };
    auto fields = [](const std::string& l) {
        std::vector<std::string> f;
        std::size_t from = 0;
        for (;;) {
            std::size_t t = l.find('\t', from);
            f.push_back(l.substr(from, t - from));
            if (t == std::string::npos) break;
            from = t + 1;
        }
        return f;
    };
    std::unordered_map<std::string, std::string> hom, block;
    std::unordered_map<std::string, std::int64_t> homBlkLen, lineStart;
    // These values make the first forward row start a block through the flagContBlock branch.
    int flagNewBlock = 1, flagContBlock = 0;
    std::string blockName;
    std::int64_t homBlk_1 = 0, lineCount = 0;
    for (const auto& l : lines) {
        ++lineCount;
        auto f = fields(l);
        // Every line needs at least six tab-separated fields, because f is indexed without a
        // check.
        std::int64_t homBlk2Rank = rankOf(f[5]);
        std::int64_t len = wrapAdd(wrapSub(parseDecimal(f[1]), parseDecimal(f[0])), 1);
        // A reverse row joins no block, and clearing flagNewBlock forces the next forward row to
        // start one even if its rank would continue the last.
        if (f[3].find('-') != std::string::npos) {
            hom[f[0]] = "RC";
            flagNewBlock = 0;
            continue;
        }
        bool start;
        if (flagNewBlock == 0) { flagNewBlock = flagContBlock = 1; start = true; }
        else if (flagContBlock == 0) { flagContBlock = 1; start = true; }
        else start = wrapSub(homBlk2Rank, homBlk_1) != 1;
        if (start) {
            // A block is named by the sixth field of its first row, and that name keys its length,
            // starting line and end positions.
            block[f[0]] = blockName = f[5];
            homBlk_1 = homBlk2Rank;
            homBlkLen[f[5]] = len;
            lineStart[f[5]] = lineCount;
        } else {
            block[f[0]] = blockName;
            homBlk_1 = homBlk2Rank;
            homBlkLen[blockName] = wrapAdd(homBlkLen[blockName], len);
        }
    }
    const std::int64_t lineAll = lineCount;
    std::vector<std::pair<std::string, std::int64_t>> p(homBlkLen.begin(), homBlkLen.end());
    // Longest first, ties by starting line. Names never share a starting line, so the order
    // doesn't depend on how the hash map iterates.
    std::sort(p.begin(), p.end(), [&](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : lineStart[a.first] < lineStart[b.first];
    });
    std::map<std::int64_t, std::string> blockLenSort;
    for (std::size_t i = 0; i < p.size(); ++i) blockLenSort[static_cast<std::int64_t>(i + 1)] = p[i].first;
    // Unlike operator[], this lookup inserts nothing and yields an empty string or 0 for an absent
    // key.
    auto get = [](auto& m, const auto& k) { auto it = m.find(k); return it == m.end() ? decltype(it->second){} : it->second; };
    const std::int64_t longestBlk2St = rankOf(get(blockLenSort, 1));
    const std::int64_t L = get(lineStart, get(blockLenSort, 1)), G = longestBlk2St, A = lineAll;
    std::unordered_map<std::string, std::int64_t> new1Block, new2Block, newBlock1Rank, newBlock2Rank;
    lineCount = 0;
    for (const auto& l : lines) {
        ++lineCount;
        auto f = fields(l);
        std::int64_t X = rankOf(f[5]);
        new1Block[f[0]] = lineCount < L ? wrapAdd(wrapSub(A, wrapSub(L, 1)), lineCount) : wrapSub(lineCount, wrapSub(L, 1));
        new2Block[f[0]] = X < G ? wrapAdd(wrapSub(A, wrapSub(G, 1)), X) : wrapSub(X, wrapSub(G, 1));
        std::string b = get(block, f[0]);
        if (!b.empty()) {
            // Each later row overwrites the value, so what remains is the position of the block's
            // last row in file order, the end that scanSelect compares.
            newBlock1Rank[b] = new1Block[f[0]];
            newBlock2Rank[b] = new2Block[f[0]];
        }
    }
    std::vector<std::int64_t> end1, end2;
    // The map iterates by ascending rank, which puts rank r at index r - 1.
    for (auto& [r, name] : blockLenSort) {
        end1.push_back(get(newBlock1Rank, name));
        end2.push_back(get(newBlock2Rank, name));
    }
    auto sel = scanSelect(end1, end2);
    std::unordered_map<std::string, int> ortho;
    for (auto& [r, name] : blockLenSort) ortho[name] = sel[static_cast<std::size_t>(r - 1)];
    std::string out;
    for (const auto& l : lines) {
        std::string c0 = l.substr(0, l.find('\t'));
        std::string label = get(hom, c0);
        // RC takes precedence; otherwise a row carries its block's name if that block was
        // selected, and HOM if not.
        if (label.empty()) label = get(ortho, get(block, c0)) == 0 ? "HOM" : get(block, c0);
        out += l + "\t" + std::to_string(get(new1Block, c0)) + "\t" + std::to_string(get(new2Block, c0)) + "\t" + label + "\n";
    }
    return out;
}

}  // namespace spine::model
