/*
 * Fills the Options of a run in two stages. parseOptions checks what the arguments alone can show;
 * useReplication then needs those parsed options, and genome 2's map entries, to add lengths,
 * origins and termini from the replication tables. twiceTerminus works on the outcome, so it has
 * to be called after useReplication for the tables to count.
 */
#include "stats.hpp"

#include "decimal.hpp"
#include "options.hpp"

namespace spine::stats {

namespace {

// Genome lengths and positions beyond this are not genomes (and would overflow
// the exact arithmetic of the offsets).
constexpr std::int64_t kMaxLength = 1000000000000000;  // 10^15

// The bounds are inclusive, and v is meant to be used only after a true return. Origins pass
// through here too: with both values at most 10^15, twice an origin plus a length stays within 3 *
// 10^15, far inside 64 bits.
bool readLength(std::string_view text, std::int64_t& v) {
    return parseWholeNumber(text, v) && v >= 1 && v <= kMaxLength;
}

}  // namespace

// An empty result means carry on; a value is the exit status to stop with, and opt may then be
// partly filled.
std::optional<int> parseOptions(std::span<const char* const> args, Options& opt, Output& out, Output& err) {
    static constexpr OptionSpec kOptions[] = {
        {"length1", 0, true}, {"length2", 0, true}, {"origin1", 0, true}, {"origin2", 0, true}, {"inversions", 0, true},
        {"map", 0, true}, {"replication1", 0, true}, {"replication2", 0, true}, {"repeats", 0, true},
    };
    CommandLine cl(kProgram, kUsage, kOptions, {"LISTING"});
    if (const auto status = cl.parse(args, out, err)) return status;
    opt.listing = cl.operands()[0];
    if (const char* v = cl.value("inversions")) {
        if (!*v) return cl.fail(err, "--inversions needs a file name");
        opt.inversions = v;
    }
    if (const char* v = cl.value("map")) {
        if (!*v) return cl.fail(err, "--map needs a file name");
        opt.map = v;
    }
    if (const char* v = cl.value("repeats")) {
        if (!*v) return cl.fail(err, "--repeats needs a file name");
        opt.repeats = v;
    }
    for (int g = 0; g < 2; ++g) {
        const std::string length = "length" + std::to_string(g + 1), origin = "origin" + std::to_string(g + 1),
                          replication = "replication" + std::to_string(g + 1);
        if (const char* v = cl.value(replication)) {
            if (!*v) return cl.fail(err, "--" + replication + " needs a file name");
            opt.replication[g] = v;
        }
        std::int64_t n;
        if (const char* v = cl.value(length)) {
            if (!readLength(v, n))
                return cl.fail(err, "--" + length + " must be a genome length in bp (a whole number from 1 to 10^15), not '" +
                                        v + "'");
            opt.length[g] = n;
        }
        if (const char* v = cl.value(origin)) {
            if (!readLength(v, n))
                return cl.fail(err, "--" + origin + " must be a position (a whole number from 1), not '" + v + "'");
            opt.origin[g] = n;
            // Kept apart from the value so that useReplication can tell a given origin from the
            // default and not replace it with the estimate.
            opt.originGiven[g] = true;
            opt.originSource[g] = OriginSource::Given;
        }
    }
    for (int g = 0; g < 2; ++g) {
        // Needs both values, so it waits until they are read: length 5000 allows origin 5000 but
        // not 5001. Without --lengthN the check is left to useReplication, which takes the length
        // from the table.
        if (opt.originGiven[g] && opt.length[g] && opt.origin[g] > *opt.length[g])
            return cl.fail(err, "--origin" + std::to_string(g + 1) + " " + std::to_string(opt.origin[g]) +
                                    " lies beyond --length" + std::to_string(g + 1) + " " + std::to_string(*opt.length[g]));
    }
    return std::nullopt;
}

// Doubled because the point opposite the origin can fall between two positions: origin 1 on length
// 5 gives 2 + 5 = 7, which is position 3.5. Empty while the length is unknown.
std::optional<std::int64_t> twiceTerminus(const Options& opt, int g) noexcept {
    if (!opt.length[g]) return std::nullopt;
    // A terminus from the table wins and need not lie opposite the origin.
    if (opt.terminus[g]) return 2 * *opt.terminus[g];
    const std::int64_t L = *opt.length[g];
    std::int64_t t2 = 2 * opt.origin[g] + L;
    // Wraps around the circle: origin 4 on length 5 gives 13, then 3, which is position 1.5. One
    // subtraction is enough because the origin is at most L, so the sum is at most 3L. Exactly 2L
    // stays, as it stands for the last position.
    if (t2 > 2 * L) t2 -= 2 * L;
    return t2;
}

// Changes opt genome by genome, so a false return can leave genome 1 already updated. A genome
// without a table is left as parseOptions set it.
bool useReplication(Options& opt, std::span<const orientmap::Entry> map, Output& err) {
    for (int g = 0; g < 2; ++g) {
        if (opt.replication[g].empty()) continue;
        const std::string n = std::to_string(g + 1);
        const char* path = opt.replication[g].c_str();
        ReplicationRow row;
        ReplicationProblem problem;
        // A length from the command line goes along with its option name, to be held against the
        // table; genome 1 never gets the map.
        if (!readReplicationFor(path, opt.length[g], "--length" + n, g == 1 ? map : std::span<const orientmap::Entry>(),
                                row, problem)) {
            reportReplicationProblem(err, kProgram, path, problem);
            return false;
        }
        // The table knows the genome's length when the command line does not.
        opt.length[g] = row.length;
        if (opt.originGiven[g]) {
            // --originN wins over the estimate; the terminus is then opposite it.
            if (opt.origin[g] > row.length) {
                reportProblem(err, kProgram,
                              "--origin" + n + " " + std::to_string(opt.origin[g]) + " lies beyond the length " +
                                  std::to_string(row.length) + " of " + opt.replication[g]);
                return false;
            }
        } else if (row.known) {
            // Origin and terminus are taken together, from the same row; this is the one branch
            // that sets a terminus.
            opt.origin[g] = row.origin;
            opt.terminus[g] = row.terminus;
            opt.originSource[g] = OriginSource::Estimated;
        } else {
            // Not a failure: the table's length is already stored, so twiceTerminus can still work
            // from the default origin. With length 1000 and origin 1 it gives 1002, position 501.
            reportFileProblem(err, kProgram, opt.replication[g],
                              "the origin of '" + row.genome + "' is unknown: genome " + n +
                                  "'s origin is taken as position 1 (the default)");
        }
    }
    return true;
}

}  // namespace spine::stats
