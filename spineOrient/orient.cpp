/*
 * Rewrites the genome-2 coordinates of a backbone so that its records are turned and reordered to
 * follow genome 1. Coordinates are 1-based along the records concatenated in file order, and a
 * minus sign marks the reverse strand. The genome is read first, because backbone rows are checked
 * against its total length; then short overhangs are clipped, a Layout is planned from the clipped
 * rows, and the optional map and the backbone are written from it. Records joined by an aligned
 * segment form one unit, which moves and turns as a whole.
 */
#include "orient.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "decimal.hpp"
#include "report.hpp"
#include "text.hpp"

namespace spine::orient {

namespace {

// Tested before a line is split, so a header line is exempt from the four-field check and is
// passed through as it stands.
constexpr std::string_view kHeaderMark = "seq0_leftend\tseq0_rightend";

// bp sums saturate: overlapping rows of a hostile file could sum past int64,
// and a saturated vote still turns and orders a unit sensibly.
constexpr std::int64_t satAdd(std::int64_t a, std::int64_t b) noexcept {
    // The test is rearranged so that it cannot overflow itself, which holds for b of at least 0;
    // lengths and counts meet that.
    return a > INT64_MAX - b ? INT64_MAX : a + b;
}
// Both factors must be non-negative; the test for a == 0 also keeps the division from dividing by
// zero.
constexpr std::int64_t satMul(std::int64_t a, std::int64_t b) noexcept {
    return a != 0 && b > INT64_MAX / a ? INT64_MAX : a * b;
}

// Negating in unsigned arithmetic gives the lowest int64 a correct magnitude too, where a plain -v
// would overflow.
constexpr std::uint64_t magnitude(std::int64_t v) noexcept {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// A genome is absent from a row only when both ends are 0. A half-zero pair such as 0 and 5 counts
// as present, which lets readBackbone reject it as a broken segment.
bool hasGenome1(const Row& r) noexcept { return r.l1 != 0 || r.r1 != 0; }
bool hasGenome2(const Row& r) noexcept { return r.l2 != 0 || r.r2 != 0; }

// A genome-1 segment is reversed when its ends carry the minus sign (both ends
// have one sign: rows are checked as they are read).
bool reverse1(const Row& r) noexcept { return r.l1 < 0; }

// The genome-1 position a row is ordered by: its absolute left end.
std::uint64_t genome1Position(const Row& r) noexcept { return magnitude(r.l1); }

// Writes just the start of a message; the caller adds the reason, the newline and the flush.
void lineLead(Output& err, std::string_view name, std::uint64_t line) {
    err.put(kProgram);
    err.put(": ");
    err.put(name);
    err.put(": line ");
    err.putInt(static_cast<std::int64_t>(line));
    err.put(": ");
}

constexpr std::string_view kFieldRole[4] = {"the genome-1 left end", "the genome-1 right end",
                                            "the genome-2 left end", "the genome-2 right end"};

}  // namespace

// Appends the checked lines to bb in file order. It stops at the first bad line with one message
// and returns false, leaving the items accepted so far in bb. Later steps rely on what is checked
// here: both ends of a present segment are non-zero and share a sign, and genome-2 ends lie within
// 1 to the total length.
bool readBackbone(LineReader& in, std::string_view name, std::string_view genomeName,
                  std::span<const Record> records, Backbone& bb, Output& err) {
    std::int64_t total = 0;
    // This sum cannot overflow for records that came through readGenome or readIndexBytes, which
    // cap the total at kMaxGenomeLength.
    for (const Record& r : records) total += r.length;
    std::string_view line, f[5];
    LineReader::Status st;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        Backbone::Item item;
        if (containsText(line, kHeaderMark)) {
            item.header = true;
            item.textAt = bb.text.size();
            item.textLen = line.size();
            bb.text.append(line);
            bb.items.push_back(item);
            continue;
        }
        // There is room for a fifth field so that a line with too many is told apart from one with
        // exactly four.
        const std::size_t n = splitTabs(line, f, 5);
        if (n != 4) {
            lineLead(err, name, in.lineNumber());
            err.put("expected 4 tab-separated fields (two genome-1 ends, two genome-2 ends), found ");
            err.putInt(static_cast<std::int64_t>(n < 5 ? n : countFields(line)));
            err.put('\n');
            err.flush();
            return false;
        }
        std::int64_t v[4];
        for (int i = 0; i < 4; ++i) {
            if (readDecimal(f[i], v[i])) continue;
            lineLead(err, name, in.lineNumber());
            err.put("field ");
            err.putInt(i + 1);
            err.put(", ");
            err.put(kFieldRole[i]);
            err.put(", is not a whole number\n");
            err.flush();
            return false;
        }
        item.row = Row{v[0], v[1], v[2], v[3]};
        const Row& r = item.row;
        // Ends 10 and -20 fail on the sign and 0 and 5 fail on the zero, while 0 and 0 skip the
        // test as an absent segment.
        if (hasGenome1(r) && (r.l1 == 0 || r.r1 == 0 || (r.l1 < 0) != (r.r1 < 0))) {
            lineLead(err, name, in.lineNumber());
            err.put("genome-1 ends ");
            err.putInt(r.l1);
            err.put(" and ");
            err.putInt(r.r1);
            err.put(" are not a segment (two non-zero ends of one sign, or 0 and 0)\n");
            err.flush();
            return false;
        }
        if (hasGenome2(r)) {
            if (r.l2 == 0 || r.r2 == 0 || (r.l2 < 0) != (r.r2 < 0)) {
                lineLead(err, name, in.lineNumber());
                err.put("genome-2 ends ");
                err.putInt(r.l2);
                err.put(" and ");
                err.putInt(r.r2);
                err.put(" are not a segment (two non-zero ends of one sign, or 0 and 0)\n");
                err.flush();
                return false;
            }
            // Takes the end with the larger magnitude, whichever column it is in: for -300 and
            // -200 that is -300. If it fits in genome 2, the other end does too.
            const std::int64_t far = r.l2 < 0 ? std::min(r.l2, r.r2) : std::max(r.l2, r.r2);
            if (magnitude(far) > static_cast<std::uint64_t>(total)) {
                lineLead(err, name, in.lineNumber());
                err.put("genome-2 end ");
                err.putInt(far);
                err.put(" lies beyond the end of genome 2 (");
                err.putInt(total);
                err.put(" bp in ");
                err.put(genomeName);
                err.put("): the backbone and the genome do not belong together\n");
                err.flush();
                return false;
            }
            // Only the genome-1 text is copied; the genome-2 ends are rewritten.
            item.textLen = f[0].size() + 1 + f[1].size();
        } else {
            // A row without genome 2 has nothing to move, so the whole line is kept and written
            // back unchanged.
            item.textLen = line.size();
        }
        // An offset is stored rather than a view, because bb.text may reallocate as it grows.
        item.textAt = bb.text.size();
        bb.text.append(line.substr(0, item.textLen));
        bb.items.push_back(item);
    }
    if (st == LineReader::Status::Error) {
        reportReadError(err, kProgram, name, in.error());
        return false;
    }
    return true;
}

// Needs x in 1 to total. The first record starts at 1, so the search then passes at least one
// entry and the subtraction of 1 cannot wrap.
std::size_t Layout::unitAt(std::int64_t x) const {
    // The last record starting at or before x; a record of length 0 shares its
    // start with the next one, which is the one that holds x.
    const auto it = std::upper_bound(recordStart.begin(), recordStart.end(), x);
    return unitOf[static_cast<std::size_t>(it - recordStart.begin()) - 1];
}

// Turns an original position into its new one. With a unit at 101 to 150 that is turned and newly
// starts at 1, x = 101 has p = 1 and maps to 50, while x = 150 has p = 50 and maps to 1.
std::int64_t Layout::map(std::int64_t x) const {
    const Unit& u = units[unitAt(x)];
    const std::int64_t p = x - u.start + 1;
    return u.turned ? u.newStart + u.length - p : u.newStart + p - 1;
}

// Gives the lowest new position of a record. In a turned unit that is where the record's old last
// base lands: for records of 100 and 200 bp in a turned unit newly starting at 1, the second
// starts at 1 + 300 - (100 + 200) = 1 and the first at 1 + 300 - 100 = 201.
std::int64_t Layout::recordNewStart(std::size_t r) const {
    const Unit& u = units[unitOf[r]];
    const std::int64_t offset = recordStart[r] - u.start;
    // The last record has no successor to subtract from, so total + 1 stands in as the start of
    // the next one.
    const std::int64_t length = (r + 1 < recordStart.size() ? recordStart[r + 1] : total + 1) - recordStart[r];
    return u.turned ? u.newStart + u.length - (offset + length) : u.newStart + offset;
}

// Drops a short end of an aligned segment that runs over a record boundary, so that a few stray
// bases do not join two records into one unit. It must run before planLayout, which joins records
// by the ends left here. Only the genome-2 ends change; the genome-1 text is written as it was
// read.
void clipAtRecordEnds(Backbone& bb, std::span<const Record> records) {
    if (records.size() < 2) return;
    std::vector<std::int64_t> start(records.size() + 1);
    start[0] = 1;
    for (std::size_t r = 0; r < records.size(); ++r) start[r + 1] = start[r] + records[r].length;
    // The search leaves out the closing entry of start, so the result is always the index of a
    // real record for positions within the genome.
    auto recordAt = [&](std::int64_t x) {
        return static_cast<std::size_t>(std::upper_bound(start.begin(), start.end() - 1, x) - start.begin()) - 1;
    };
    for (Backbone::Item& it : bb.items) {
        Row& row = it.row;
        // Rows found in genome 2 alone never join records, so they keep their full length and are
        // cut later in writeBackbone.
        if (it.header || !hasGenome1(row) || !hasGenome2(row)) continue;
        const std::int64_t a = static_cast<std::int64_t>(magnitude(row.l2));
        const std::int64_t b = static_cast<std::int64_t>(magnitude(row.r2));
        std::int64_t lo = std::min(a, b), hi = std::max(a, b);
        if (recordAt(lo) == recordAt(hi)) continue;
        // The part in the record of the left end, then the part in the record
        // of the right end (both ends lie in records: rows were checked).
        const std::int64_t first = start[recordAt(lo) + 1] - lo;
        // The part must be under kOverhang and also smaller than what remains. With records of 100
        // and 200 bp, a segment 98 to 150 has 3 bases in the first record and 50 beyond; if 3 is
        // below kOverhang, lo becomes 101. Equal halves are left alone.
        if (first < kOverhang && first < hi - lo + 1 - first) lo += first;
        // Looked up again because lo may have moved, and the segment may now lie within one
        // record.
        if (recordAt(lo) != recordAt(hi)) {
            const std::int64_t last = hi - start[recordAt(hi)] + 1;
            if (last < kOverhang && last < hi - lo + 1 - last) hi -= last;
        }
        // Puts back the sign and the left-right order the row had, since lo and hi carry neither.
        const std::int64_t sign = row.l2 < 0 ? -1 : 1;
        row.l2 = sign * (a <= b ? lo : hi);
        row.r2 = sign * (a <= b ? hi : lo);
    }
}

// Works in passes that depend on each other: record starts, units, votes for each unit's turn, the
// order of units, and last their new starts. It expects at least the rows' genome-2 ends to lie
// within the records, as readBackbone ensures.
Layout planLayout(const Backbone& bb, std::span<const Record> records, const Options& opt) {
    Layout lay;
    const std::size_t n = records.size();
    lay.recordStart.resize(n);
    std::int64_t pos = 1;
    for (std::size_t r = 0; r < n; ++r) {
        lay.recordStart[r] = pos;
        pos += records[r].length;
    }
    lay.total = pos - 1;
    auto recordAt = [&](std::int64_t x) {
        const auto it = std::upper_bound(lay.recordStart.begin(), lay.recordStart.end(), x);
        return static_cast<std::size_t>(it - lay.recordStart.begin()) - 1;
    };

    // Records that one aligned segment spans join into one unit: mark, for each
    // record, how many segments run on into the next record.
    std::vector<std::int64_t> runOn(n + 1, 0);
    for (const Backbone::Item& it : bb.items) {
        if (it.header || !hasGenome1(it.row) || !hasGenome2(it.row)) continue;
        const std::int64_t a = static_cast<std::int64_t>(magnitude(it.row.l2));
        const std::int64_t b = static_cast<std::int64_t>(magnitude(it.row.r2));
        const std::size_t ra = recordAt(std::min(a, b)), rb = recordAt(std::max(a, b));
        if (ra < rb) {
            // Marks only the two ends of the span; the running sum below fills in the records
            // between. A segment over records 0 to 2 adds 1 at 0 and takes 1 away at 2, so open is
            // 1 after records 0 and 1 and is 0 again after 2.
            ++runOn[ra];
            --runOn[rb];
        }
    }
    lay.unitOf.resize(n);
    std::int64_t open = 0;
    for (std::size_t r = 0; r < n; ++r) {
        // No segment crossing the boundary before this record means that a new unit starts here.
        // Units are therefore runs of neighbouring records, numbered in file order.
        if (r == 0 || open == 0) {
            Layout::Unit u;
            u.firstRecord = r;
            u.start = lay.recordStart[r];
            lay.units.push_back(u);
        }
        Layout::Unit& u = lay.units.back();
        u.lastRecord = r;
        u.length += records[r].length;
        lay.unitOf[r] = lay.units.size() - 1;
        open += runOn[r];
    }

    // Forward and reverse bp: per unit for the votes, per record (each row's
    // genome-2 segment clipped to the record) for the map. Records wholly inside
    // a segment are counted through a running sum, so a long segment costs two
    // steps, not one per record.
    lay.recordForward.assign(n, 0);
    lay.recordReverse.assign(n, 0);
    std::vector<std::int64_t> insideFwd(n + 1, 0), insideRev(n + 1, 0);
    for (const Backbone::Item& it : bb.items) {
        if (it.header || !hasGenome1(it.row) || !hasGenome2(it.row)) continue;
        const Row& row = it.row;
        const std::int64_t a = static_cast<std::int64_t>(magnitude(row.l2));
        const std::int64_t b = static_cast<std::int64_t>(magnitude(row.r2));
        const std::int64_t lo = std::min(a, b), hi = std::max(a, b);
        // Equal signs on the two genomes mean the segment already runs the same way in both, so it
        // votes against a turn.
        const bool agree = reverse1(row) == (row.l2 < 0);
        const std::size_t ra = recordAt(lo), rb = recordAt(hi);
        // The unit of the left end is enough, because the first pass put all records this segment
        // spans into the same unit.
        Layout::Unit& u = lay.units[lay.unitOf[ra]];
        std::int64_t& vote = agree ? u.forwardBp : u.reverseBp;
        vote = satAdd(vote, hi - lo + 1);
        auto& rec = agree ? lay.recordForward : lay.recordReverse;
        if (ra == rb) {
            rec[ra] = satAdd(rec[ra], hi - lo + 1);
        } else {
            rec[ra] = satAdd(rec[ra], lay.recordStart[ra] + records[ra].length - lo);
            rec[rb] = satAdd(rec[rb], hi - lay.recordStart[rb] + 1);
            auto& inside = agree ? insideFwd : insideRev;
            // Covers the records strictly between the two ends. For ra = 1 and rb = 4 that is 2
            // and 3; for neighbours both steps hit the same entry and cancel out.
            ++inside[ra + 1];
            --inside[rb];
        }
    }
    std::int64_t inF = 0, inR = 0;
    for (std::size_t r = 0; r < n; ++r) {
        inF += insideFwd[r];
        inR += insideRev[r];
        lay.recordForward[r] = satAdd(lay.recordForward[r], satMul(inF, records[r].length));
        lay.recordReverse[r] = satAdd(lay.recordReverse[r], satMul(inR, records[r].length));
    }
    // A tie keeps the original direction, and so does a unit without aligned rows, where both
    // votes are 0.
    for (Layout::Unit& u : lay.units) u.turned = u.reverseBp > u.forwardBp;

    // The new order.
    std::vector<std::size_t> order(lay.units.size());
    // File order is the starting point and stays in force with flipOnly or a single record.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (!opt.flipOnly && n > 1) {
        struct Hit {
            std::size_t unit;
            std::uint64_t pos1;
            std::int64_t len2;
            std::size_t row;
        };
        std::vector<Hit> hits;
        for (std::size_t i = 0; i < bb.items.size(); ++i) {
            const Backbone::Item& it = bb.items[i];
            if (it.header || !hasGenome1(it.row) || !hasGenome2(it.row)) continue;
            const std::int64_t a = static_cast<std::int64_t>(magnitude(it.row.l2));
            const std::int64_t b = static_cast<std::int64_t>(magnitude(it.row.r2));
            hits.push_back(Hit{lay.unitOf[recordAt(std::min(a, b))], genome1Position(it.row),
                               std::max(a, b) - std::min(a, b) + 1, i});
        }
        // Grouping by unit lets the next loop take each unit in one run. The row index breaks
        // ties, which makes the order fully determined.
        std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
            if (x.unit != y.unit) return x.unit < y.unit;
            if (x.pos1 != y.pos1) return x.pos1 < y.pos1;
            return x.row < y.row;
        });
        // Each unit's place: the genome-1 position at which its rows, in genome-1
        // order, reach half of its aligned bp.
        std::vector<std::pair<std::uint64_t, std::size_t>> placed;
        for (std::size_t i = 0; i < hits.size();) {
            const std::size_t unit = hits[i].unit;
            const Layout::Unit& u = lay.units[unit];
            const std::int64_t all = satAdd(u.forwardBp, u.reverseBp);
            // Half rounded up without computing all + 1, which could overflow: 5 gives 2 + 1 = 3.
            const std::int64_t half = all / 2 + all % 2;
            std::int64_t sum = 0;
            std::uint64_t at = hits[i].pos1;
            bool found = false;
            for (; i < hits.size() && hits[i].unit == unit; ++i) {
                sum = satAdd(sum, hits[i].len2);
                // Takes the first row that reaches half, so a small stray hit does not decide the
                // place. With 40 bp at position 100 and 60 bp at 900, half is 50; the sum goes 40,
                // 100, and the unit is placed at 900.
                if (!found && sum >= half) {
                    at = hits[i].pos1;
                    found = true;
                }
            }
            placed.emplace_back(at, unit);
        }
        // The entries arrive in unit order, so a stable sort keeps units with the same genome-1
        // position in file order.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<char> isPlaced(lay.units.size(), 0);
        std::size_t k = 0;
        for (const auto& p : placed) {
            order[k++] = p.second;
            isPlaced[p.second] = 1;
        }
        // Units without any aligned row have no genome-1 position; they follow the placed ones in
        // file order.
        for (std::size_t u = 0; u < lay.units.size(); ++u)
            if (!isPlaced[u]) order[k++] = u;
    }
    // New starts are handed out end to end from 1, so the units fill the same total length without
    // gaps or overlaps. A unit's number is its 1-based place in the new order.
    std::int64_t next = 1;
    for (std::size_t k = 0; k < order.size(); ++k) {
        Layout::Unit& u = lay.units[order[k]];
        u.newStart = next;
        u.number = k + 1;
        next += u.length;
    }
    return lay;
}

namespace {

// New ends of a genome-2 segment (a, b as written, magnitudes; reversed when
// negative) that lies within one unit.
std::pair<std::int64_t, std::int64_t> moveSegment(const Layout& lay, std::int64_t a, std::int64_t b, bool negative) {
    const Layout::Unit& u = lay.units[lay.unitAt(std::min(a, b))];
    // For a unit at 101 to 150 turned to 1 to 50, the segment 110 to 120 maps to 41 and 31 and is
    // returned as -31 and -41.
    const std::int64_t ma = lay.map(a), mb = lay.map(b);
    // In a turned unit the ends swap (the left end stays the smaller) and the
    // segment's strand flips.
    if (u.turned) {
        return negative ? std::pair{mb, ma} : std::pair{-mb, -ma};
    }
    return negative ? std::pair{-ma, -mb} : std::pair{ma, mb};
}

}  // namespace

// Writes the items in input order. Headers and rows without genome 2 go out as stored; for the
// others the stored genome-1 text is followed by new genome-2 ends, and a row cut at unit
// boundaries becomes several lines with the same genome-1 text.
void writeBackbone(const Backbone& bb, const Layout& lay, Output& out) {
    std::vector<std::pair<std::int64_t, std::int64_t>> pieces;
    for (const Backbone::Item& it : bb.items) {
        const std::string_view text(bb.text.data() + it.textAt, it.textLen);
        const Row& row = it.row;
        if (it.header || !hasGenome2(row)) {
            out.put(text);
            out.put('\n');
            continue;
        }
        const std::int64_t a = static_cast<std::int64_t>(magnitude(row.l2));
        const std::int64_t b = static_cast<std::int64_t>(magnitude(row.r2));
        const bool negative = row.l2 < 0;
        pieces.clear();
        const std::size_t ua = lay.unitAt(std::min(a, b)), ub = lay.unitAt(std::max(a, b));
        if (ua == ub) {
            pieces.push_back(moveSegment(lay, a, b, negative));
        } else {
            // Only a genome-2-only row can run across units (an aligned segment
            // joins the records it spans): it is cut at the unit boundaries.
            const std::int64_t lo = std::min(a, b), hi = std::max(a, b);
            // Unit indexes follow file order, so ua to ub are just the units the row touches. With
            // units 1 to 100 and 101 to 300, a row 90 to 120 is cut into 90 to 100 and 101 to 120.
            for (std::size_t u = ua; u <= ub; ++u) {
                const Layout::Unit& unit = lay.units[u];
                const std::int64_t pLo = std::max(lo, unit.start);
                const std::int64_t pHi = std::min(hi, unit.start + unit.length - 1);
                // A unit of length 0 ends before it starts and gives no piece.
                if (pLo > pHi) continue;
                pieces.push_back(a <= b ? moveSegment(lay, pLo, pHi, negative) : moveSegment(lay, pHi, pLo, negative));
            }
            // Neighbouring units may have moved apart or changed places, so the pieces are put in
            // order of their new left position, ignoring the sign.
            std::sort(pieces.begin(), pieces.end(), [](const auto& x, const auto& y) {
                return std::min(magnitude(x.first), magnitude(x.second)) <
                       std::min(magnitude(y.first), magnitude(y.second));
            });
        }
        for (const auto& [l2, r2] : pieces) {
            out.put(text);
            out.put('\t');
            out.putInt(l2);
            out.put('\t');
            out.putInt(r2);
            out.put('\n');
        }
    }
}

// Writes one line per record in file order: name, length, old start, new start, direction, forward
// bp, reverse bp and unit number. Records of one unit share the direction and the number, even
// where a record's own bp counts favour the other direction.
void writeMap(std::span<const Record> records, const Layout& lay, Output& out) {
    for (std::size_t r = 0; r < records.size(); ++r) {
        const Layout::Unit& u = lay.units[lay.unitOf[r]];
        out.put(records[r].name);
        out.put('\t');
        out.putInt(records[r].length);
        out.put('\t');
        out.putInt(lay.recordStart[r]);
        out.put('\t');
        out.putInt(lay.recordNewStart(r));
        out.put(u.turned ? "\t-\t" : "\t+\t");
        out.putInt(lay.recordForward[r]);
        out.put('\t');
        out.putInt(lay.recordReverse[r]);
        out.put('\t');
        out.putInt(static_cast<std::int64_t>(u.number));
        out.put('\n');
    }
}

namespace {

int usage(Output& err) {
    err.put(kUsage);
    err.flush();
    return 1;
}

// "spineOrient: error writing MAP: REASON" and the like; returns 1.
int mapFailed(Output& err, std::string_view what, std::string_view mapPath, int errnum) {
    err.put(kProgram);
    err.put(": ");
    err.put(what);
    err.put(mapPath);
    err.put(": ");
    err.put(std::string_view(std::strerror(errnum)));
    err.put('\n');
    err.flush();
    return 1;
}

// Clipping has to come first, since the plan and the written rows both use the clipped ends. A map
// that cannot be flushed ends the run before any backbone line is put to out.
int orientAndWrite(Backbone& bb, std::span<const Record> records, const Options& opt, Output& out,
                   Output* map, std::string_view mapName, Output& err) {
    clipAtRecordEnds(bb, records);
    const Layout lay = planLayout(bb, records, opt);
    if (map) {
        writeMap(records, lay, *map);
        if (!map->flush()) return mapFailed(err, "error writing ", mapName, map->error());
    }
    writeBackbone(bb, lay, out);
    return finishOutput(out, err, kProgram);
}

}  // namespace

// Reads the options, then both inputs, and opens the map only after both were accepted, so a
// rejected input leaves an existing map file untouched. Returns 1 on a usage or input fault.
int run(std::span<const char* const> args, Output& out, Output& err) {
    Options opt;
    const char* mapPath = nullptr;
    std::vector<const char*> files;
    bool optionsDone = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a(args[i]);
        // A lone "-" or an empty argument counts as a file name, as does anything after "--".
        if (optionsDone || a.size() < 2 || a[0] != '-') {
            files.push_back(args[i]);
        } else if (a == "--") {
            optionsDone = true;
        } else if (a == "--help" || a == "-h") {
            out.put(kUsage);
            return finishOutput(out, err, kProgram);
        } else if (a == "--flip-only") {
            opt.flipOnly = true;
        } else if (a == "--map") {
            if (i + 1 >= args.size()) {
                err.put("spineOrient: --map needs a file name\n");
                return usage(err);
            }
            // The next argument is taken as it is, even if it starts with a dash; a later --map
            // replaces an earlier one.
            mapPath = args[++i];
        } else if (a.starts_with("--map=")) {
            mapPath = args[i] + 6;
        } else {
            err.put("spineOrient: unknown option '");
            err.put(a);
            err.put("'\n");
            return usage(err);
        }
    }
    if (files.size() != 2) return usage(err);
    if (mapPath && *mapPath == '\0') {
        err.put("spineOrient: --map needs a file name\n");
        return usage(err);
    }

    std::vector<Record> records;
    if (!readGenome(files[1], records, err)) return 1;
    // Cleared so that reportOpenFailure does not show a stale error: with errno still 0 it reports
    // a directory.
    errno = 0;
    const int fd = openInput(files[0]);
    if (fd < 0) {
        reportOpenFailure(err, files[0]);
        return 1;
    }
    Backbone bb;
    {
        LineReader in(fd);
        if (!readBackbone(in, files[0], files[1], records, bb, err)) return 1;
    }
    if (!mapPath) return orientAndWrite(bb, records, opt, out, nullptr, {}, err);
    // With standard output closed, the map would be opened as descriptor 1 and
    // receive the backbone too.
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) {
        reportWriteError(err, kProgram, EBADF);
        return 1;
    }
    // The map is written in full before the backbone, so a run that fails
    // leaves nothing on standard output.
    const int mfd = ::open(mapPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // The errno of the failed open is passed on at once, before another call can change it.
    if (mfd < 0) return mapFailed(err, "cannot write ", mapPath, errno);
    int status;
    {
        Output map(mfd);
        status = orientAndWrite(bb, records, opt, out, &map, mapPath, err);
    }
    // Closing can still report a delayed write error. It is reported only when the run had
    // succeeded, so a failed run does not get a second message.
    if (::close(mfd) != 0 && status == 0) return mapFailed(err, "error writing ", mapPath, errno);
    return status;
}

// Takes the same path as run, with the inputs already in memory and the genome given as an index.
// The fixed names serve only as labels in messages, and map may be null.
int runOnBytes(std::string_view backbone, std::string_view index, const Options& opt, Output& out, Output* map,
               Output& err) {
    std::vector<Record> records;
    if (!readIndexBytes(index, "genome.fai", records, err)) return 1;
    Backbone bb;
    LineReader in(backbone);
    if (!readBackbone(in, "backbone", "genome.fai", records, bb, err)) return 1;
    return orientAndWrite(bb, records, opt, out, map, "map", err);
}

}  // namespace spine::orient
