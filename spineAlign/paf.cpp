#include "paf.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "decimal.hpp"
#include "text.hpp"

namespace spine::align {

namespace {

constexpr std::size_t kPafFields = 12;

// The value of the first tag with this two-letter name and type, e.g. "cg:Z:".
bool findTag(const std::string_view* f, std::size_t nf, std::string_view prefix, std::string_view& value) {
    for (std::size_t i = kPafFields; i < nf; ++i) {
        if (f[i].substr(0, prefix.size()) == prefix) {
            value = f[i].substr(prefix.size());
            return true;
        }
    }
    return false;
}

// Adds a gap-free run, merging it into the previous one when the two touch in
// both genomes (a CIGAR with =/X writes every mismatch as its own operation).
void addRun(Alignment& a, std::int64_t t, std::int64_t q, std::int64_t len) {
    if (!a.runs.empty()) {
        Run& p = a.runs.back();
        const bool touches = a.reverse ? (p.t + p.len == t && q + len == p.q) : (p.t + p.len == t && p.q + p.len == q);
        if (touches) {
            p.len += len;
            if (a.reverse) p.q = q;
            return;
        }
    }
    a.runs.push_back(Run{t, q, len});
}

}  // namespace

bool readPaf(LineReader& in, const Genome& g1, const Genome& g2, std::vector<Alignment>& out, PafProblem& problem) {
    problem = PafProblem();
    std::vector<std::string_view> f(64);
    std::string_view line;
    LineReader::Status st;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        // A line that does not fit: its number and what is wrong; ends the reading.
        auto bad = [&problem, &in](std::string what) {
            problem.line = in.lineNumber();
            problem.what = std::move(what);
            return false;
        };
        std::size_t nf = splitTabs(line, f.data(), f.size());
        if (nf == f.size()) {  // more tags than room: split again with room for all
            f.resize(countFields(line));
            nf = splitTabs(line, f.data(), f.size());
        }
        if (nf < kPafFields)
            return bad("not a PAF line (expected at least 12 tab-separated fields, found " + std::to_string(nf) + ")");
        std::int64_t qlen, qs, qe, tlen, ts, te, matches;
        const char* const names[] = {"query length", "query start", "query end", "target length", "target start",
                                     "target end", "number of matching bases"};
        std::int64_t* const vals[] = {&qlen, &qs, &qe, &tlen, &ts, &te, &matches};
        const std::size_t cols[] = {1, 2, 3, 6, 7, 8, 9};
        for (int i = 0; i < 7; ++i)
            if (!parseCount(f[cols[i]], 0, INT64_MAX, *vals[i]))
                return bad(std::string(names[i]) + " '" + std::string(f[cols[i]]) + "' is not a whole number");
        if (f[4] == "*") continue;  // an unmapped query
        if (f[4] != "+" && f[4] != "-") return bad("strand '" + std::string(f[4]) + "' is neither '+' nor '-'");
        if (!(qs <= qe && qe <= qlen && ts <= te && te <= tlen))
            return bad("aligned range lies outside its record (start > end or end > length)");

        // Which genome each side belongs to.
        const std::string_view qname = f[0], tname = f[5];
        std::int64_t ti = g1.find(tname), qi = g2.find(qname);
        bool swapped = false;
        if (ti < 0 || qi < 0) {
            const std::int64_t ti2 = g2.find(tname), qi2 = g1.find(qname);
            if (ti2 >= 0 && qi2 >= 0) {
                swapped = true;
                ti = qi2;  // genome-1 record (the PAF query)
                qi = ti2;  // genome-2 record (the PAF target)
            } else if (ti < 0) {
                return bad("target '" + std::string(tname) + "' is not a record of " + g1.path +
                           (g2.find(tname) >= 0 ? " (it is one of " + g2.path + ", but query '" + std::string(qname) +
                                                      "' is not one of " + g1.path + ")"
                                                : ""));
            } else {
                return bad("query '" + std::string(qname) + "' is not a record of " + g2.path);
            }
        }
        const Record& r1 = g1.records[static_cast<std::size_t>(ti)];
        const Record& r2 = g2.records[static_cast<std::size_t>(qi)];
        const std::int64_t len1 = swapped ? qlen : tlen, len2 = swapped ? tlen : qlen;
        if (len1 != r1.length || len2 != r2.length) {
            const Record& r = len1 != r1.length ? r1 : r2;
            const Genome& g = len1 != r1.length ? g1 : g2;
            return bad("record '" + r.name + "' has length " + std::to_string(len1 != r1.length ? len1 : len2) +
                       " here but " + std::to_string(r.length) + " in " + g.path +
                       " (alignments and genomes do not belong together)");
        }

        std::string_view cigar;
        if (!findTag(f.data(), nf, "cg:Z:", cigar))
            return bad("no cg:Z CIGAR tag (minimap2 writes it with -c)");
        std::string_view as;
        std::int64_t score = matches;
        if (findTag(f.data(), nf, "AS:i:", as)) {
            const char* end = as.data() + as.size();
            if (as.empty() || std::from_chars(as.data(), end, score).ptr != end)
                return bad("AS:i tag '" + std::string(as) + "' is not a whole number");
        }

        // Walk the CIGAR: the target forward from ts, the query forward from qs
        // or, on the reverse strand, backward from qe.
        Alignment a;
        a.reverse = f[4] == "-";
        a.score = score;
        std::int64_t tp = ts, qp = a.reverse ? qe : qs;
        std::size_t i = 0;
        while (i < cigar.size()) {
            std::int64_t n = 0;
            const char* end = cigar.data() + cigar.size();
            auto [p, ec] = std::from_chars(cigar.data() + i, end, n);
            if (ec != std::errc() || p == end || n < 0)
                return bad("CIGAR '" + std::string(cigar) + "' is not a list of lengths and operations");
            const char op = *p;
            i = static_cast<std::size_t>(p - cigar.data()) + 1;
            const std::int64_t tLeft = te - tp, qLeft = a.reverse ? qp - qs : qe - qp;
            const bool onT = op == 'M' || op == '=' || op == 'X' || op == 'D' || op == 'N';
            const bool onQ = op == 'M' || op == '=' || op == 'X' || op == 'I';
            if (!onT && !onQ) return bad(std::string("CIGAR operation '") + op + "' is not one of M, =, X, I, D, N");
            if ((onT && n > tLeft) || (onQ && n > qLeft))
                return bad("CIGAR '" + std::string(cigar) + "' reaches beyond the aligned range");
            if (onT && onQ && n > 0) {  // an operation of length 0 aligns nothing
                const std::int64_t qa = a.reverse ? qp - n : qp;
                // In genome-1 and genome-2 coordinates of the concatenations.
                if (!swapped) {
                    addRun(a, r1.offset + tp, r2.offset + qa, n);
                } else {
                    // The PAF query is genome 1: runs are collected in the
                    // target's (genome 2's) order and put in genome-1 order below.
                    a.runs.push_back(Run{r1.offset + qa, r2.offset + tp, n});
                }
            }
            if (onT) tp += n;
            if (onQ) qp += a.reverse ? -n : n;
        }
        if (tp != te || qp != (a.reverse ? qs : qe))
            return bad("CIGAR '" + std::string(cigar) + "' does not cover the aligned range");
        if (swapped) {
            std::vector<Run> runs;
            runs.swap(a.runs);
            if (a.reverse) std::reverse(runs.begin(), runs.end());
            for (const Run& r : runs) addRun(a, r.t, r.q, r.len);
        }
        if (!a.runs.empty()) out.push_back(std::move(a));
    }
    if (st == LineReader::Status::Error) {
        problem.readErrno = in.error();
        return false;
    }
    return true;
}

}  // namespace spine::align
