#include "clean.hpp"

#include <algorithm>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "backbone.hpp"
#include "decimal.hpp"
#include "report.hpp"
#include "text.hpp"

namespace spine::clean {

namespace {

enum class Verdict { Drop, Rewrite, Copy };

// The three dropping rules look for text anywhere in the line, not at particular
// columns:
//   1. "\t0\t0": a segment missing from genome 2 ends in tab, 0, tab, 0;
//   2. "0\t0\t": one missing from genome 1 starts with 0, tab, 0, tab;
//   3. "seq0_leftend\tseq0_rightend": the column-title line.
// They come before the sign handling, so a row missing from one genome and
// reversed in the other is dropped.
using backbone::kLeftTitle;
using backbone::kRightTitle;

// Whether the column titles stand on both sides of the tab at t.
bool titlesAt(std::string_view line, std::size_t t) noexcept {
    return t >= kLeftTitle.size() && line.substr(t - kLeftTitle.size(), kLeftTitle.size()) == kLeftTitle &&
           line.substr(t + 1, kRightTitle.size()) == kRightTitle;
}

// The first rule that applies, the plain way.
Verdict judgeBytes(std::string_view line) noexcept {
    const char* p = line.data();
    const std::size_t n = line.size();
    bool hyphen = false;
    for (std::size_t t = 0; t < n; ++t) {
        if (p[t] == '-') hyphen = true;
        if (p[t] != '\t' || t == 0 || t + 1 == n) continue;
        if (p[t - 1] == '0' && p[t + 1] == '0' && ((t >= 2 && p[t - 2] == '\t') || (t + 2 < n && p[t + 2] == '\t')))
            return Verdict::Drop;  // rule 1 with this tab second, or rule 2 with it first
        if (titlesAt(line, t)) return Verdict::Drop;
    }
    return hyphen ? Verdict::Rewrite : Verdict::Copy;
}

#ifdef __SSE2__
// Bit i of each mask tells whether byte i of a line of at most 64 bytes is a tab,
// the digit 0, a hyphen, a 'd' or an 's'.
struct ByteMasks {
    std::uint64_t tab = 0, zero = 0, hyphen = 0, d = 0, s = 0;

    void add(const char* p, unsigned shift) noexcept {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto bits = [&v, shift](char c) {
            const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
            return std::uint64_t{m} << shift;
        };
        tab |= bits('\t');
        zero |= bits('0');
        hyphen |= bits('-');
        d |= bits('d');
        s |= bits('s');
    }
};
#endif

// The first rule that applies: drop (rules 1 to 3), rewrite (rule 4: a hyphen,
// a negative end somewhere) or copy (rule 5). Every line of a backbone file goes
// through here, so where the processor allows, lines of up to 64 bytes are
// looked at 16 bytes at a time and the patterns found with bit operations.
Verdict judge(std::string_view line) noexcept {
#ifdef __SSE2__
    const std::size_t n = line.size();
    if (n <= 64) {
        ByteMasks m;
        if (n < 16) {
            char padded[16] = {};
            std::copy(line.begin(), line.end(), padded);
            m.add(padded, 0);
        } else {
            std::size_t at = 0;
            for (; at + 16 <= n; at += 16) m.add(line.data() + at, static_cast<unsigned>(at));
            if (at < n) m.add(line.data() + n - 16, static_cast<unsigned>(n - 16));  // overlaps; same bits
        }
        const std::uint64_t t = m.tab, z = m.zero;
        if ((t & (z >> 1) & (t >> 2) & (z >> 3)) != 0) return Verdict::Drop;  // rule 1 starts at the bit
        if ((z & (t >> 1) & (z >> 2) & (t >> 3)) != 0) return Verdict::Drop;  // rule 2 likewise
        for (std::uint64_t c = t & (m.d << 1) & (m.s >> 1); c != 0; c &= c - 1) {  // "d\ts" around a tab
            if (titlesAt(line, static_cast<std::size_t>(__builtin_ctzll(c)))) return Verdict::Drop;
        }
        return m.hyphen != 0 ? Verdict::Rewrite : Verdict::Copy;
    }
#endif
    return judgeBytes(line);
}

}  // namespace

int cleanLines(LineReader& in, std::string_view path, Output& out, Output& err) {
    std::string_view line;
    std::string_view fields[4];
    LineReader::Status st;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        switch (judge(line)) {
        case Verdict::Drop:
            break;
        case Verdict::Copy:
            out.put(line);
            out.put('\n');
            break;
        case Verdict::Rewrite: {
            std::size_t got = splitTabs(line, fields, 4);
            if (got < 4) {
                // Free text with a hyphen is no segment; writing zeros for the
                // missing ends would invent one, so stop and name the line.
                finishOutput(out, err, kProgram);
                reportTooFewFields(err, kProgram, path, in.lineNumber(), 4, got);
                return 1;
            }
            std::int64_t v[4];
            for (int i = 0; i < 4; ++i) v[i] = parseDecimal(fields[i]);
            // Reversed in genome 1: read the segment from the other strand, so
            // genome 1 becomes forward and genome 2 flips with it.
            if (v[0] < 0 && v[1] < 0) {
                for (auto& x : v) x = wrapNeg(x);
            }
            backbone::writeRow(out, v[0], v[1], v[2], v[3]);
            break;
        }
        }
        // A closed or full stdout: no point reading the rest of a large file.
        if (out.failed()) break;
    }
    if (st == LineReader::Status::Error) return failReading(out, err, kProgram, path, in.error());
    return finishOutput(out, err, kProgram);
}

int run(std::span<const char* const> args, Output& out, Output& err) {
    if (args.empty()) return failWithMessage(out, err, kProgram, {kUsage});
    const std::string_view path(args[0]);
    int fd = openInput(args[0]);
    if (fd < 0) return failToOpen(out, err, kProgram, "Error happened in opening ", path, kUsage);
    LineReader in(fd);
    return cleanLines(in, path, out, err);
}

}  // namespace spine::clean
