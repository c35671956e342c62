/*
 * Reads, writes and checks a table of repeat copies on the records of two genomes, and measures
 * alignment rows against it. The reader wants the #record lines first, then the header line, then
 * the copies, each checked against the record it names. A Mask takes one genome's copies from such
 * a table and places them along its records laid end to end; repeatBp and near take positions of
 * that kind. uniqueBp and rowsOnRepeatsAlone need one mask per genome, genome 1's first.
 * orientedAs rewrites genome 2's side to follow a map, so masks for oriented coordinates are built
 * from its result.
 */
#include "repeattable.hpp"

#include <algorithm>
#include <cerrno>
#include <map>
#include <unistd.h>

#include "decimal.hpp"
#include "lines.hpp"
#include "report.hpp"
#include "text.hpp"

namespace spine::repeats {

namespace {

constexpr std::string_view kHeader = "genome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity";
// Keeps every sum of positions exact.
constexpr std::int64_t kMaxLength = std::int64_t{1} << 50;

// Returns false in every case, so that a check can record its fault and leave in one statement.
bool fail(Problem& p, std::uint64_t line, std::string what) {
    p.line = line;
    p.what = std::move(what);
    return false;
}

// "0", "1", "0.9", "0.997", "1.000": thousandths, at most three decimals,
// from 0 to 1.
bool parseIdentity(std::string_view s, int& v) {
    // Kept in whole thousandths, so no rounding enters: "0.9" adds 9 * 100 and gives 900, "0.997"
    // gives 900 + 90 + 7. A bare "1." is refused for want of a digit.
    if (s.empty() || (s[0] != '0' && s[0] != '1')) return false;
    int whole = s[0] - '0', frac = 0, scale = 100;
    if (s.size() > 1) {
        if (s[1] != '.' || s.size() < 3 || s.size() > 5) return false;
        for (std::size_t i = 2; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            frac += (s[i] - '0') * scale;
            scale /= 10;
        }
    }
    v = whole * 1000 + frac;
    // The first digit alone lets "1.001" through as 1001; this turns it down.
    return v <= 1000;
}

bool parseGenome(std::string_view s, int& g) {
    if (s == "1") g = 1;
    else if (s == "2") g = 2;
    else return false;
    return true;
}

}  // namespace

void appendIdentity(std::string& s, int v) {
    s += static_cast<char>('0' + v / 1000);
    s += '.';
    const int f = v % 1000;
    s += static_cast<char>('0' + f / 100);
    s += static_cast<char>('0' + f / 10 % 10);
    s += static_cast<char>('0' + f % 10);
}

// Keeps the table's order, which checkRecords relies on when it compares record by record.
std::vector<RecordInfo> Table::recordsOf(int genome) const {
    std::vector<RecordInfo> out;
    for (const RecordInfo& r : records)
        if (r.genome == genome) out.push_back(r);
    return out;
}

// Records go out before the header line and copies after it, the order readTableText insists on.
void writeTable(const Table& table, Output& out) {
    std::string line;
    for (const RecordInfo& r : table.records) {
        line = "#record\t";
        appendUnsigned(line, static_cast<std::uint64_t>(r.genome));
        line += '\t';
        line += r.name;
        line += '\t';
        appendSigned(line, r.length);
        line += '\n';
        out.put(line);
    }
    out.put(kHeader);
    out.put('\n');
    for (const Copy& c : table.copies) {
        line.clear();
        appendUnsigned(line, static_cast<std::uint64_t>(c.genome));
        line += '\t';
        line += c.record;
        line += '\t';
        appendSigned(line, c.start);
        line += '\t';
        appendSigned(line, c.end);
        line += c.reverse ? "\t-\t" : "\t+\t";
        appendUnsigned(line, c.family);
        line += '\t';
        appendUnsigned(line, c.copies);
        line += '\t';
        appendIdentity(line, c.identity);
        line += '\n';
        out.put(line);
    }
}

// Goes through two states: until the header line is met only #record and other # lines may come,
// after it only copies and # lines other than #record. names holds the record lengths read so far,
// so that each copy can be checked as soon as it is read.
bool readTableText(std::string_view text, Table& table, Problem& problem) {
    table = Table{};
    LineReader in(text);
    std::string_view line;
    std::string_view f[9];
    bool header = false;
    // name -> length, per genome
    std::map<std::string, std::int64_t, std::less<>> names[2];
    while (in.next(line) == LineReader::Status::Line) {
        const std::uint64_t no = in.lineNumber();
        // The bare "#record" is matched too, so that it is refused as malformed; otherwise it
        // would be skipped like any other line starting with #.
        if (line.starts_with("#record\t") || line == "#record") {
            if (header) return fail(problem, no, "a #record line after the header line");
            if (splitTabs(line, f, 9) != 4 || countFields(line) != 4)
                return fail(problem, no, "expected #record, the genome (1 or 2), the record's name and its length");
            RecordInfo r;
            if (!parseGenome(f[1], r.genome))
                return fail(problem, no, "the genome must be 1 or 2, not '" + std::string(f[1]) + "'");
            r.name = std::string(f[2]);
            if (r.name.empty()) return fail(problem, no, "a record without a name");
            if (!parseWholeNumber(f[3], r.length) || r.length < 1 || r.length > kMaxLength)
                return fail(problem, no, "the record's length must be a whole number of bp from 1, not '" +
                                             std::string(f[3]) + "'");
            // emplace leaves an existing name alone and says so, which is the test for duplicates.
            // The same name may occur once in each genome, as each has its own map.
            if (!names[r.genome - 1].emplace(r.name, r.length).second)
                return fail(problem, no, "record '" + r.name + "' of genome " + std::string(f[1]) + " listed twice");
            table.records.push_back(std::move(r));
            continue;
        }
        if (line.front() == '#') continue;
        if (!header) {
            if (line != kHeader)
                return fail(problem, no, "not a repeat table (spineAlign's): expected the header line '" +
                                             std::string(kHeader) + "' after the #record lines");
            // Both genomes need at least one record, or no copy of that genome could be checked.
            if (names[0].empty() || names[1].empty())
                return fail(problem, no, "no #record lines of genome " + std::string(names[0].empty() ? "1" : "2") +
                                             " before the header line");
            header = true;
            continue;
        }
        if (countFields(line) != 8)
            return fail(problem, no, "expected 8 tab-separated fields, found " + std::to_string(countFields(line)));
        splitTabs(line, f, 9);
        Copy c;
        c.line = no;
        if (!parseGenome(f[0], c.genome))
            return fail(problem, no, "the genome must be 1 or 2, not '" + std::string(f[0]) + "'");
        const auto rec = names[c.genome - 1].find(f[1]);
        if (rec == names[c.genome - 1].end())
            return fail(problem, no, "record '" + std::string(f[1]) + "' is not a record of genome " +
                                         std::string(f[0]) + " (no #record line names it)");
        c.record = rec->first;
        // Positions count from 1 within the record, and both ends belong to the copy, so a record
        // of 500 bp allows an end of 500 but not 501. The strand never swaps the ends: start <=
        // end on reverse copies too.
        if (!parseWholeNumber(f[2], c.start) || !parseWholeNumber(f[3], c.end) || c.start < 1 || c.end < c.start ||
            c.end > rec->second)
            return fail(problem, no, "start and end must be whole numbers with 1 <= start <= end <= " +
                                         std::to_string(rec->second) + " (the record's length)");
        if (f[4] != "+" && f[4] != "-")
            return fail(problem, no, "the strand must be + or -, not '" + std::string(f[4]) + "'");
        c.reverse = f[4] == "-";
        std::int64_t family = 0, copies = 0;
        // The upper limits here and on copies make the two casts to 32 bits below lose nothing.
        if (!parseWholeNumber(f[5], family) || family < 1 || family > UINT32_MAX)
            return fail(problem, no, "the family must be a whole number from 1, not '" + std::string(f[5]) + "'");
        if (!parseWholeNumber(f[6], copies) || copies < 2 || copies > UINT32_MAX)
            return fail(problem, no, "copies must be a whole number from 2, not '" + std::string(f[6]) + "'");
        c.family = static_cast<std::uint32_t>(family);
        c.copies = static_cast<std::uint32_t>(copies);
        if (!parseIdentity(f[7], c.identity))
            return fail(problem, no, "the identity must be a number from 0 to 1 with at most three decimals, not '" +
                                         std::string(f[7]) + "'");
        table.copies.push_back(std::move(c));
    }
    if (in.next(line) == LineReader::Status::Error) {
        problem.errnum = in.error();
        return false;
    }
    if (!header) return fail(problem, 0, "not a repeat table (spineAlign's): no header line");
    return true;
}

bool readTableFile(const char* path, Table& table, Problem& problem) {
    const int fd = openInput(path);
    if (fd < 0) {
        problem.errnum = errno;
        // The word tells reportProblem that errnum comes from opening; any other text beside an
        // errnum is reported as a read failure.
        problem.what = "open";
        return false;
    }
    std::string text;
    const int e = readAll(fd, text);
    ::close(fd);
    if (e != 0) {
        problem.errnum = e;
        problem.what = "read";
        return false;
    }
    return readTableText(text, table, problem);
}

void reportProblem(Output& err, std::string_view prog, std::string_view path, const Problem& problem) {
    if (problem.errnum != 0 && problem.what == "open") reportOpenError(err, prog, path, problem.errnum);
    else if (problem.errnum != 0) reportReadError(err, prog, path, problem.errnum);
    else if (problem.line > 0) reportLineProblem(err, prog, path, problem.line, problem.what);
    else reportFileProblem(err, prog, path, problem.what);
}

// Number, order, names and lengths of the records must all agree. Returns an empty string when
// they do, otherwise a predicate without a subject, so the caller puts the table's name in front.
std::string checkRecords(const Table& table, int genome, std::span<const RecordInfo> records) {
    const std::vector<RecordInfo> mine = table.recordsOf(genome);
    const std::string g = std::to_string(genome);
    if (mine.size() != records.size())
        return "is a repeat table of another genome " + g + ": it lists " + std::to_string(mine.size()) +
               " records, the genome has " + std::to_string(records.size());
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (mine[i].name != records[i].name || mine[i].length != records[i].length)
            return "is a repeat table of another genome " + g + ": its record " + std::to_string(i + 1) + " is '" +
                   mine[i].name + "' of " + std::to_string(mine[i].length) + " bp, the genome's is '" +
                   records[i].name + "' of " + std::to_string(records[i].length) + " bp";
    return {};
}

namespace {

std::int64_t recordsLength(const Table& table, int genome) {
    std::int64_t sum = 0;
    for (const RecordInfo& r : table.records)
        if (r.genome == genome) sum += r.length;
    return sum;
}

}  // namespace

// Only an upper bound can be tested here: a reach below the records' total passes, even if the
// table belongs to another genome that is long enough. checkLength, which knows the full length,
// asks for equality.
std::string checkReach(const Table& table, int genome, std::int64_t reach, std::string_view source) {
    const std::int64_t total = recordsLength(table, genome);
    if (reach <= total) return {};
    return "is a repeat table of another genome " + std::to_string(genome) + ": its records hold " +
           std::to_string(total) + " bp, " + std::string(source) + " reaches position " + std::to_string(reach);
}

std::string checkLength(const Table& table, int genome, std::int64_t length, std::string_view option) {
    const std::int64_t total = recordsLength(table, genome);
    if (length == total) return {};
    return "is a repeat table of another genome " + std::to_string(genome) + ": its records hold " +
           std::to_string(total) + " bp, " + std::string(option) + " is " + std::to_string(length);
}

// Genome 1 is copied unchanged. Genome 2's records are taken from the map, in the order of their
// new starts, and its copies stay relative to their records, so only those on turned records get
// new coordinates.
Table orientedAs(const Table& table, std::span<const orientmap::Entry> map) {
    Table t;
    for (const RecordInfo& r : table.records)
        if (r.genome == 1) t.records.push_back(r);
    for (const Copy& c : table.copies)
        if (c.genome == 1) t.copies.push_back(c);
    std::vector<std::size_t> order(map.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return map[a].newStart < map[b].newStart; });
    std::map<std::string_view, const orientmap::Entry*> entryOf;
    for (std::size_t i : order) {
        t.records.push_back(RecordInfo{2, map[i].name, map[i].length});
        entryOf.emplace(map[i].name, &map[i]);
    }
    const std::size_t first2 = t.copies.size();
    for (const Copy& c : table.copies) {
        if (c.genome != 2) continue;
        Copy o = c;
        const auto e = entryOf.find(c.record);
        if (e != entryOf.end() && e->second->turned) {
            // A turned record reads backwards: base p becomes base L - p + 1.
            const std::int64_t L = e->second->length;
            o.start = L - c.end + 1;
            o.end = L - c.start + 1;
            o.reverse = !c.reverse;
        }
        t.copies.push_back(std::move(o));
    }
    auto newStart = [&](const Copy& c) {
        const auto e = entryOf.find(c.record);
        return e == entryOf.end() ? std::int64_t{0} : e->second->newStart;
    };
    // Only genome 2's part is sorted, from first2 on. The key is one more than the position in the
    // oriented genome (new start 101 and start 5 give 106, the base being 105), which shifts both
    // sides alike and leaves the order right.
    std::stable_sort(t.copies.begin() + static_cast<std::ptrdiff_t>(first2), t.copies.end(),
                     [&](const Copy& a, const Copy& b) {
                         const std::int64_t x = newStart(a) + a.start, y = newStart(b) + b.start;
                         return x != y ? x < y : a.end < b.end;
                     });
    return t;
}

// Prepares two views of the same copies. spans_ keeps each copy with its index in table.copies,
// sorted by start, for near; mergedFrom_, mergedTo_ and before_ hold them joined into disjoint
// stretches, for repeatBp, so that bases under several copies count once.
Mask::Mask(const Table& table, int genome) {
    std::map<std::string_view, std::int64_t> offset;
    for (const RecordInfo& r : table.records)
        if (r.genome == genome) {
            // The offset is the length of the records before this one, so after a record of 100 bp
            // a copy at 5..20 of the next lies at 105..120.
            offset.emplace(r.name, length_);
            length_ += r.length;
        }
    for (std::size_t i = 0; i < table.copies.size(); ++i) {
        const Copy& c = table.copies[i];
        if (c.genome != genome) continue;
        const auto o = offset.find(c.record);
        if (o == offset.end()) continue;  // the reader lets none through
        spans_.push_back(Span{o->second + c.start, o->second + c.end, i});
    }
    for (const Span& s : spans_) longest_ = std::max(longest_, s.to - s.from + 1);
    std::sort(spans_.begin(), spans_.end(),
              [](const Span& a, const Span& b) { return a.from != b.from ? a.from < b.from : a.to < b.to; });
    std::int64_t sum = 0;
    for (const Span& s : spans_) {
        // Touching stretches are joined as well as overlapping ones. Spans 10..20, 15..30 and
        // 50..60 become 10..30 and 50..60, with before_ 0 and 21, the repeat bp ahead of each.
        if (!mergedTo_.empty() && s.from <= mergedTo_.back() + 1) {
            if (s.to > mergedTo_.back()) {
                sum += s.to - mergedTo_.back();
                mergedTo_.back() = s.to;
            }
            continue;
        }
        before_.push_back(sum);
        mergedFrom_.push_back(s.from);
        mergedTo_.push_back(s.to);
        sum += s.to - s.from + 1;
    }
}

// Takes the ends in either order and counts both. With stretches 10..30 and 50..60, the range
// 25..55 gives upto(55) = 21 + 6 = 27 less upto(24) = 15, so 12 bp.
std::int64_t Mask::repeatBp(std::int64_t from, std::int64_t to) const {
    if (from > to) std::swap(from, to);
    // Repeat bp at or before position p (p >= 0).
    auto upto = [&](std::int64_t p) -> std::int64_t {
        const auto it = std::upper_bound(mergedFrom_.begin(), mergedFrom_.end(), p);
        if (it == mergedFrom_.begin()) return 0;
        const std::size_t k = static_cast<std::size_t>(it - mergedFrom_.begin()) - 1;
        // The min covers a p in the gap after stretch k, where the whole stretch counts and no
        // more.
        return before_[k] + std::min(p, mergedTo_[k]) - mergedFrom_[k] + 1;
    };
    return upto(to) - upto(from - 1);
}

// Returns the copy closest to p, at distance 0 when it holds p, or nullptr when none lies within
// slack. The pointer leads into spans_ and so lasts no longer than the mask.
const Mask::Span* Mask::near(std::int64_t p, std::int64_t slack) const {
    const Span* best = nullptr;
    // One beyond slack, so that a copy exactly slack away still beats it.
    std::int64_t bestDistance = slack + 1;
    // Spans start in order; any that holds p or lies within slack starts at
    // or before p + slack. Look back until the starts lie too far before p for
    // the longest copy to reach it.
    auto it = std::upper_bound(spans_.begin(), spans_.end(), p + slack,
                               [](std::int64_t x, const Span& s) { return x < s.from; });
    while (it != spans_.begin()) {
        --it;
        const std::int64_t d = p < it->from ? it->from - p : (p > it->to ? p - it->to : 0);
        // On equal distance the copy starting first wins: for p = 25 and slack 5, both 10..20 and
        // 30..40 are 5 away and 10..20 is returned. best is tested because a copy at slack + 1
        // would equal the initial distance with nothing found yet.
        if (d < bestDistance || (d == bestDistance && best && it->from < best->from)) {
            best = &*it;
            bestDistance = d;
        }
        // Spans further back start no later and are at most longest_ long, so they all end more
        // than slack before p.
        if (p - it->from > slack + longest_) break;
    }
    return best;
}

// Takes the ends as rows carry them, with or without a minus sign, and in either order. The
// smaller of the two genomes' counts is returned: 100 bp with 30 on repeats against 90 bp with 50
// on repeats gives min(70, 40) = 40.
std::int64_t uniqueBp(const Mask& m1, const Mask& m2, std::int64_t l1, std::int64_t r1, std::int64_t l2,
                      std::int64_t r2) {
    const std::int64_t a1 = l1 < 0 ? -l1 : l1, b1 = r1 < 0 ? -r1 : r1;
    const std::int64_t a2 = l2 < 0 ? -l2 : l2, b2 = r2 < 0 ? -r2 : r2;
    const std::int64_t len1 = (a1 > b1 ? a1 - b1 : b1 - a1) + 1, len2 = (a2 > b2 ? a2 - b2 : b2 - a2) + 1;
    return std::min(len1 - m1.repeatBp(a1, b1), len2 - m2.repeatBp(a2, b2));
}

// Joins aligned rows that run on from one another in both genomes, then marks all rows of a run or
// none, so a short row is kept when its neighbours supply enough unique sequence. The result has
// one entry per input row, in input order; rows missing from either genome stay 0.
std::vector<char> rowsOnRepeatsAlone(std::span<const backbone::Row> rows, const Mask& m1, const Mask& m2) {
    std::vector<char> marked(rows.size(), 0);
    struct Aligned {
        std::int64_t lo1, hi1, lo2, hi2;
        bool reverse;
        std::size_t row;
        std::size_t rank2 = 0;  // place among the aligned rows in genome 2
    };
    std::vector<Aligned> a;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const backbone::Row& r = rows[i];
        if (!backbone::hasGenome1(r) || !backbone::hasGenome2(r)) continue;
        // Magnitudes of ends the readers took as whole numbers: far inside int64.
        const std::int64_t a1 = r.l1 < 0 ? -r.l1 : r.l1, b1 = r.r1 < 0 ? -r.r1 : r.r1;
        const std::int64_t a2 = r.l2 < 0 ? -r.l2 : r.l2, b2 = r.r2 < 0 ? -r.r2 : r.r2;
        // Ordered magnitudes make the gap arithmetic below the same for both strands; the strand
        // survives in reverse, set when just one genome's start is negative. The row index leads
        // back to marked after sorting.
        a.push_back(Aligned{std::min(a1, b1), std::max(a1, b1), std::min(a2, b2), std::max(a2, b2),
                            (r.l1 < 0) != (r.l2 < 0), i});
    }
    std::vector<std::size_t> by2(a.size());
    for (std::size_t i = 0; i < by2.size(); ++i) by2[i] = i;
    // Equal stretches fall back on the row index, so ranks do not depend on how the sort treats
    // ties.
    std::sort(by2.begin(), by2.end(), [&](std::size_t x, std::size_t y) {
        return a[x].lo2 != a[y].lo2 ? a[x].lo2 < a[y].lo2 : (a[x].hi2 != a[y].hi2 ? a[x].hi2 < a[y].hi2 : x < y);
    });
    for (std::size_t k = 0; k < by2.size(); ++k) a[by2[k]].rank2 = k;
    std::sort(a.begin(), a.end(), [](const Aligned& x, const Aligned& y) {
        return x.lo1 != y.lo1 ? x.lo1 < y.lo1 : (x.hi1 != y.hi1 ? x.hi1 < y.hi1 : x.row < y.row);
    });
    // Neighbours in genome 1 are given by the sort, neighbours in genome 2 by ranks that differ by
    // one, so no other aligned row can stand between them. Ranks 3, 4, 5 can form a forward run,
    // and 5, 4, 3 a reverse one. Overlapping rows have a negative gap and pass the limit.
    auto follows = [](const Aligned& p, const Aligned& c) {
        if (p.reverse != c.reverse) return false;
        if (c.lo1 - p.hi1 - 1 > kRunGap) return false;
        // Forward: c follows p in genome 2 too; reverse: c comes just before p.
        if (!p.reverse) return c.rank2 == p.rank2 + 1 && c.lo2 - p.hi2 - 1 <= kRunGap;
        return p.rank2 == c.rank2 + 1 && p.lo2 - c.hi2 - 1 <= kRunGap;
    };
    for (std::size_t start = 0; start < a.size();) {
        std::size_t end = start + 1;
        while (end < a.size() && follows(a[end - 1], a[end])) ++end;
        // Enough is enough: the sums stop at kMinAnchor (and so never overflow,
        // whatever the rows).
        std::int64_t unique1 = 0, unique2 = 0;
        bool onCopy = false;
        for (std::size_t k = start; k < end; ++k) {
            const std::int64_t r1 = m1.repeatBp(a[k].lo1, a[k].hi1), r2 = m2.repeatBp(a[k].lo2, a[k].hi2);
            onCopy = onCopy || r1 > 0 || r2 > 0;
            // What a row adds is never negative, as repeat bp cannot exceed its length, so a sum
            // that has reached the cap stays there and the comparison below comes out as with the
            // full sum.
            unique1 = std::min(kMinAnchor, unique1 + a[k].hi1 - a[k].lo1 + 1 - r1);
            unique2 = std::min(kMinAnchor, unique2 + a[k].hi2 - a[k].lo2 + 1 - r2);
        }
        // A run that touches no copy in either genome is left unmarked however short it is; being
        // small alone is not a reason.
        if (onCopy && std::min(unique1, unique2) < kMinAnchor)
            for (std::size_t k = start; k < end; ++k) marked[a[k].row] = 1;
        start = end;
    }
    return marked;
}

}  // namespace spine::repeats
