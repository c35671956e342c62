/*
 * Writes, reads and checks the map of genome 2's records, and answers questions from it. readMap
 * accepts a map only when both its original starts and its new starts lay the records end to end
 * from 1; orientedPosition, summarize and describe build on that and check nothing themselves.
 * Reading fills a Problem on failure, which reportMapProblem turns into the right kind of message.
 */
#include "orientmap.hpp"

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "decimal.hpp"
#include "report.hpp"
#include "text.hpp"

namespace spine::orientmap {

namespace {

constexpr std::string_view kLineShape =
    "not a spineOrient map line (name, length, original start, new start, strand, forward bp, reverse bp, unit)";

std::string number(std::int64_t v) {
    char buf[kMaxDecimalLen];
    return std::string(buf, static_cast<std::size_t>(formatDecimal(v, buf)));
}

// Returns false in every case, so that a check can record its fault and leave in one statement.
bool refuse(Problem& p, std::uint64_t line, std::string what) {
    p.line = line;
    p.what = std::move(what);
    return false;
}

// A whole number from lo to hi.
bool readField(std::string_view f, std::int64_t lo, std::int64_t& v, std::int64_t hi = kMaxTotal) {
    // Lengths, starts and units keep the default upper bound, which holds the position sums in
    // readMap exact; the two bp counts pass INT64_MAX because nothing here adds them up.
    return readDecimal(f, v) && v >= lo && v <= hi;
}

}  // namespace

// readMap takes the result back only when the entries come in original order, since it checks each
// original start against the lengths before it.
void writeMap(std::span<const Entry> entries, Output& out) {
    for (const Entry& e : entries) {
        out.put(e.name);
        out.put('\t');
        out.putInt(e.length);
        out.put('\t');
        out.putInt(e.originalStart);
        out.put('\t');
        out.putInt(e.newStart);
        out.put(e.turned ? "\t-\t" : "\t+\t");
        out.putInt(e.forwardBp);
        out.put('\t');
        out.putInt(e.reverseBp);
        out.put('\t');
        out.putInt(e.unit);
        out.put('\n');
    }
}

// Works in three steps: each line on its own and against the running original start, then the
// names, then the new starts. On false, entries may still hold records read before the fault, so
// use them only after true.
bool readMap(LineReader& in, std::vector<Entry>& entries, Problem& problem) {
    entries.clear();
    problem = Problem();
    std::unordered_map<std::string_view, std::uint64_t> seen;  // name -> line
    std::vector<std::uint64_t> lines;
    std::string_view line, f[9];
    LineReader::Status st;
    std::int64_t next = 1;  // where the next record starts in the file's order
    while ((st = in.next(line)) == LineReader::Status::Line) {
        const std::uint64_t at = in.lineNumber();
        Entry e;
        // The field count is tested first: f keeps its contents from line to line, and a short
        // line must not be judged by what an earlier one left there.
        if (splitTabs(line, f, 9) != 8 || f[0].empty() || !readField(f[1], 1, e.length) ||
            !readField(f[2], 1, e.originalStart) || !readField(f[3], 1, e.newStart) || (f[4] != "+" && f[4] != "-") ||
            !readField(f[5], 0, e.forwardBp, INT64_MAX) || !readField(f[6], 0, e.reverseBp, INT64_MAX) || !readField(f[7], 1, e.unit))
            return refuse(problem, at, std::string(kLineShape));
        e.name.assign(f[0]);
        e.turned = f[4] == "-";
        // Records of 100 and 50 bp must start at 1 and 101, and leave next at 151.
        if (e.originalStart != next)
            return refuse(problem, at,
                          "record '" + e.name + "' starts at " + number(e.originalStart) + " in genome 2's file, not at " +
                              number(next) + " where the records before it end: not a map of one genome");
        // next - 1 bp are taken already, so this is the room left. Subtracting from the limit
        // keeps the test itself from overflowing.
        if (e.length > kMaxTotal - next + 1)
            return refuse(problem, at, "the records add up to more than " + number(kMaxTotal) + " bp");
        next += e.length;
        entries.push_back(std::move(e));
        lines.push_back(at);
    }
    if (st == LineReader::Status::Error) {
        problem.readErrno = in.error();
        return false;
    }
    if (entries.empty()) return refuse(problem, 0, "no records (an empty map)");
    seen.reserve(entries.size());
    // The keys of seen are views of the names inside entries, so it is filled only now that the
    // vector has stopped growing: a reallocation would move the strings and leave views of short
    // names dangling.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto [it, fresh] = seen.emplace(entries[i].name, lines[i]);
        if (!fresh)
            return refuse(problem, lines[i],
                          "record name '" + entries[i].name + "' given twice (first at line " +
                              number(static_cast<std::int64_t>(it->second)) + ")");
    }
    // The new starts lay the same records end to end again.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Indices are sorted, not the entries, so that the caller gets them in file order and lines[i]
    // still belongs to entries[i].
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a].newStart < entries[b].newStart; });
    std::int64_t at = 1;
    for (std::size_t i : order) {
        const Entry& e = entries[i];
        // As lengths are at least 1, this one test catches gaps, overlaps and two records with the
        // same new start.
        if (e.newStart != at)
            return refuse(problem, lines[i],
                          "record '" + e.name + "' has new start " + number(e.newStart) + ", not " + number(at) +
                              " where the records placed before it end: not a map of one genome");
        at += e.length;
    }
    return true;
}

bool readMapFile(const char* path, std::vector<Entry>& entries, Problem& problem) {
    entries.clear();
    problem = Problem();
    // Cleared so that an older errno is not taken for this failure; when the open fails and leaves
    // it 0, the path is reported as a directory.
    errno = 0;
    const int fd = openInput(path);
    if (fd < 0) {
        problem.openErrno = errno ? errno : EISDIR;
        return false;
    }
    LineReader in(fd);
    return readMap(in, entries, problem);
}

void reportMapProblem(Output& err, std::string_view prog, std::string_view path, const Problem& problem) {
    if (problem.openErrno) reportOpenError(err, prog, path, problem.openErrno);
    else if (problem.readErrno) reportReadError(err, prog, path, problem.readErrno);
    else if (problem.line) reportLineProblem(err, prog, path, problem.line, problem.what);
    else reportFileProblem(err, prog, path, problem.what);
}

// A record of 100 bp with original start 1 and new start 51 sends position 1 to 51, or to 51 + 99
// = 150 when it is turned.
std::int64_t orientedPosition(std::span<const Entry> entries, std::int64_t p) noexcept {
    for (const Entry& e : entries) {
        if (p < e.originalStart || p - e.originalStart >= e.length) continue;
        const std::int64_t into = p - e.originalStart;  // 0 .. length-1
        return e.newStart + (e.turned ? e.length - 1 - into : into);
    }
    return 0;
}

// Two 100 bp records of one unit at 1 and 101 that swap places when the unit is turned get new
// starts 101 and 1. The unit's first position is 1 before and after, so neither counts as moved.
Summary summarize(std::span<const Entry> entries) {
    // Each unit's first original and first new position: a unit moved when the
    // two differ.
    std::unordered_map<std::int64_t, std::pair<std::int64_t, std::int64_t>> units;
    Summary s;
    for (const Entry& e : entries) {
        ++s.records;
        s.turned += e.turned;
        auto [it, fresh] = units.emplace(e.unit, std::pair{e.originalStart, e.newStart});
        if (!fresh) {
            it->second.first = std::min(it->second.first, e.originalStart);
            it->second.second = std::min(it->second.second, e.newStart);
        }
    }
    // A second pass, because a unit's first positions are known only once all its records have
    // been seen.
    for (const Entry& e : entries) {
        const auto& u = units[e.unit];
        s.moved += u.first != u.second;
    }
    return s;
}

void writeSummary(const Summary& s, Output& out) {
    out.put("genome2_records\trecords_turned\trecords_moved\n");
    out.putInt(s.records);
    out.put('\t');
    out.putInt(s.turned);
    out.put('\t');
    out.putInt(s.moved);
    out.put('\n');
}

std::string describe(const Summary& s) {
    const std::string n = number(s.records), m = number(s.moved), t = number(s.turned);
    // A lone record starts at 1 before and after, so only turning can have changed it.
    if (s.records == 1) return s.turned ? "genome 2 reverse-complemented" : "";
    if (s.moved && s.turned)
        return "genome 2: " + n + " contigs ordered and turned against genome 1 (" + m + " moved, " + t + " turned)";
    if (s.moved) return "genome 2: " + n + " contigs ordered against genome 1 (" + m + " moved)";
    if (s.turned) return "genome 2: " + n + " contigs, " + t + " turned against genome 1";
    return "";
}

}  // namespace spine::orientmap
