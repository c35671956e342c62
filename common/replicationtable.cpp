/*
 * Parses a tab-separated table of replication origins and termini into checked rows, from a file
 * or from text in memory, and turns faults into messages. Both inputs go through one line loop,
 * which fixes the column places from the header and then checks each later line against them. The
 * single-genome readers build on that: one insists on exactly one row, the next compares its
 * length with the caller's genome and moves its positions through an orientation map. Failures
 * travel in a ReplicationProblem that the readers reset first and the reporting function later
 * sorts into open, read, line or whole-file messages.
 */
#include "replicationtable.hpp"

#include <cerrno>
#include <optional>

#include "decimal.hpp"
#include "lines.hpp"
#include "report.hpp"
#include "text.hpp"

namespace spine {

// These words are also what readTable matches the confidence column against, so changing one
// changes what is accepted as input. Unknown, like a value outside the enum, falls through to the
// last return.
std::string_view confidenceName(Confidence c) noexcept {
    switch (c) {
        case Confidence::Low: return "low";
        case Confidence::Medium: return "medium";
        case Confidence::High: return "high";
        case Confidence::Unknown: break;
    }
    return "unknown";
}

namespace {

// A genome longer than this is no genome (and keeps sums of positions exact).
constexpr std::int64_t kMaxLength = 1000000000000000;  // 10^15

// Returns false so that a caller can record the fault and leave in one statement. It leaves errnum
// alone, which therefore has to be 0 already for the message to be reported.
bool fail(ReplicationProblem& p, std::uint64_t line, std::string what) {
    p.line = line;
    p.what = std::move(what);
    return false;
}

// Stops at the first fault, and rows then still holds the rows accepted before it. A table with a
// header and no rows succeeds here; readReplicationRow is what refuses it.
bool readTable(LineReader& in, std::vector<ReplicationRow>& rows, ReplicationProblem& problem) {
    rows.clear();
    constexpr std::string_view kNeeded[] = {"genome", "length", "origin", "terminus", "confidence"};
    constexpr std::size_t kMaxFields = 64;
    // Field index of each needed column, in the order of kNeeded: a header of genome, length,
    // record, origin, terminus, confidence gives 0, 1, 3, 4, 5.
    std::size_t at[5];
    std::size_t width = 0;
    bool header = false;
    std::string_view line;
    std::string_view fields[kMaxFields];
    for (;;) {
        const LineReader::Status st = in.next(line);
        if (st == LineReader::Status::End) break;
        if (st == LineReader::Status::Error) {
            // With what left empty, the report tells a read error from a failed open, which sets
            // it to "open".
            problem.errnum = in.error();
            return false;
        }
        const std::uint64_t no = in.lineNumber();
        const std::size_t n = splitTabs(line, fields, kMaxFields);
        if (!header) {
            // Bounds the width by the size of fields, so that the indices in at stay within the
            // array for the later lines, which must have the same width.
            if (countFields(line) > kMaxFields)
                return fail(problem, no, "a replication table has at most 64 columns");
            for (std::size_t k = 0; k < 5; ++k) {
                std::optional<std::size_t> found;
                // The search runs on after a match, so if a name occurs twice the last column with
                // it is used.
                for (std::size_t i = 0; i < n; ++i)
                    if (fields[i] == kNeeded[k]) found = i;
                if (!found)
                    return fail(problem, no,
                                "not a replication table (spineOrigin's): the header has no column '" +
                                    std::string(kNeeded[k]) + "'");
                at[k] = *found;
            }
            width = n;
            header = true;
            continue;
        }
        if (countFields(line) != width)
            return fail(problem, no, "expected " + std::to_string(width) + " tab-separated fields as in the header, found " +
                                         std::to_string(countFields(line)));
        ReplicationRow r;
        r.line = no;
        r.genome = std::string(fields[at[0]]);
        if (r.genome.empty()) return fail(problem, no, "a genome without a name");
        // The length is settled before the positions, because it is their upper bound further
        // down.
        if (!parseWholeNumber(fields[at[1]], r.length) || r.length < 1 || r.length > kMaxLength)
            return fail(problem, no, "the length must be a whole number of bp from 1, not '" +
                                         std::string(fields[at[1]]) + "'");
        const std::string_view conf = fields[at[4]];
        bool confOk = false;
        for (Confidence c : {Confidence::Unknown, Confidence::Low, Confidence::Medium, Confidence::High})
            if (conf == confidenceName(c)) {
                r.confidence = c;
                confOk = true;
            }
        if (!confOk)
            return fail(problem, no, "the confidence must be high, medium, low or unknown, not '" + std::string(conf) + "'");
        const std::string_view o = fields[at[2]], t = fields[at[3]];
        // Confidence and positions have to agree: unknown goes with NA in both columns and leaves
        // known false and the positions 0, while any other confidence needs two real positions.
        if (r.confidence == Confidence::Unknown) {
            if (o != "NA" || t != "NA")
                return fail(problem, no, "an unknown origin and terminus are written NA");
        } else {
            // v points into r, so parsing stores the position directly in the row.
            for (const auto& [text, v, what] :
                 {std::tuple{o, &r.origin, "origin"}, std::tuple{t, &r.terminus, "terminus"}}) {
                if (!parseWholeNumber(text, *v) || *v < 1 || *v > r.length)
                    return fail(problem, no, std::string("the ") + what + " must be a position from 1 to the length " +
                                                 std::to_string(r.length) + ", not '" + std::string(text) + "'");
            }
            // A genome of length 1 can thus only be listed as unknown, since both positions would
            // have to be 1.
            if (r.origin == r.terminus) return fail(problem, no, "the origin and the terminus are one position");
            r.known = true;
        }
        rows.push_back(std::move(r));
    }
    if (!header) return fail(problem, 0, "empty: a replication table starts with its header line");
    return true;
}

}  // namespace

// If the open fails, rows keeps what it held before; otherwise readTable clears it first.
bool readReplicationTable(const char* path, std::vector<ReplicationRow>& rows, ReplicationProblem& problem) {
    // A leftover errnum from an earlier call would make a fault in the table's content be reported
    // as an open or read error.
    problem = {};
    const int fd = openInput(path);
    if (fd < 0) {
        problem.errnum = errno;
        problem.what = "open";
        return false;
    }
    LineReader in(fd);
    return readTable(in, rows, problem);
}

bool readReplicationText(std::string_view text, std::vector<ReplicationRow>& rows, ReplicationProblem& problem) {
    problem = {};
    LineReader in(text);
    return readTable(in, rows, problem);
}

bool readReplicationRow(const char* path, ReplicationRow& row, ReplicationProblem& problem) {
    std::vector<ReplicationRow> rows;
    if (!readReplicationTable(path, rows, problem)) return false;
    if (rows.size() != 1)
        return fail(problem, 0,
                    rows.empty() ? std::string("holds no genome: a replication table of one genome is needed")
                                 : "holds " + std::to_string(rows.size()) +
                                       " genomes: a replication table of one genome is needed");
    row = std::move(rows[0]);
    return true;
}

std::string_view originSourceName(OriginSource s) noexcept {
    switch (s) {
        case OriginSource::Given: return "given";
        case OriginSource::Estimated: return "estimated";
        case OriginSource::Default: break;
    }
    return "default";
}

// row is filled before the lengths are compared, so after a false return it may hold the refused
// genome's values, and its positions are not yet mapped.
bool readReplicationFor(const char* path, std::optional<std::int64_t> length, std::string_view lengthName,
                        std::span<const orientmap::Entry> map, ReplicationRow& row, ReplicationProblem& problem) {
    if (!readReplicationRow(path, row, problem)) return false;
    const std::string what = "genome '" + row.genome + "' of " + std::to_string(row.length) + " bp";
    if (length && *length != row.length)
        return fail(problem, row.line,
                    what + ", but " + std::string(lengthName) + " is " + std::to_string(*length) +
                        ": a replication table of another genome");
    if (map.empty()) return true;
    std::int64_t mapped = 0;
    for (const orientmap::Entry& e : map) mapped += e.length;
    // The map's entries must add up to the whole genome before positions go through it: entries of
    // 3000 and 2000 fit a row of 5000 bp only.
    if (mapped != row.length)
        return fail(problem, row.line,
                    what + ", but the map's genome 2 has " + std::to_string(mapped) +
                        " bp: a replication table of another genome");
    // An unknown row has 0 for both positions, which is no place on the genome to map.
    if (row.known) {
        row.origin = orientmap::orientedPosition(map, row.origin);
        row.terminus = orientmap::orientedPosition(map, row.terminus);
    }
    return true;
}

void reportReplicationProblem(Output& err, std::string_view prog, std::string_view path,
                              const ReplicationProblem& p) {
    // errnum is tested first because what is then only a marker for the failed step, not a text to
    // print.
    if (p.errnum != 0) {
        if (p.what == "open") reportOpenError(err, prog, path, p.errnum);
        else reportReadError(err, prog, path, p.errnum);
    } else if (p.line != 0) {
        reportLineProblem(err, prog, path, p.line, p.what);
    } else {
        reportFileProblem(err, prog, path, p.what);
    }
}

}  // namespace spine
