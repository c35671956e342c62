#include "stats.hpp"

#include <cerrno>
#include <cstring>

#include "atomicfile.hpp"
#include "decimal.hpp"
#include "lines.hpp"
#include "report.hpp"

namespace spine::stats {

namespace {

constexpr std::string_view kProg = kProgram;
// Genome lengths and positions beyond this are not genomes (and would overflow
// the exact arithmetic of the offsets).
constexpr std::int64_t kMaxLength = 1000000000000000;  // 10^15

constexpr std::string_view kColumns[] = {
    "listing",         "rows",          "collinear_blocks", "backbone_blocks", "backbone_rows",
    "hom_rows",        "rc_rows",       "backbone_bp1",     "hom_bp1",         "rc_bp1",
    "backbone_bp2",    "hom_bp2",       "rc_bp2",           "aligned_bp1",     "aligned_bp2",
    "backbone_share",  "backbone_share_of_genome1",         "backbone_share_of_genome2",
    "inversions",      "inversion_bp1", "breakpoints",      "dcj_distance",
};

constexpr std::string_view kInversionColumns[] = {
    "inversion", "first_row", "last_row", "rows",    "start1",         "end1",             "start2",
    "end2",      "length1",   "length2",  "origin_offset1", "terminus_offset1", "origin_offset2", "terminus_offset2",
};

void appendUnsigned(std::string& s, std::uint64_t v) {
    char buf[24];
    char* p = buf + sizeof buf;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    s.append(p, static_cast<std::size_t>(buf + sizeof buf - p));
}

void appendSigned(std::string& s, std::int64_t v) {
    if (v < 0) s += '-';
    appendUnsigned(s, magnitude(v));
}

// A name in a table cell: tab, line feed, carriage return and backslash are
// written as \t, \n, \r and \\, so the row stays one row of the table.
void appendCell(std::string& s, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\t': s += "\\t"; break;
            case '\n': s += "\\n"; break;
            case '\r': s += "\\r"; break;
            case '\\': s += "\\\\"; break;
            default: s += c;
        }
    }
}

void appendShare(std::string& s, std::uint64_t part, std::optional<std::uint64_t> whole) {
    if (!whole || *whole == 0) {
        s += "NA";
        return;
    }
    appendFraction(s, static_cast<Wide>(part), static_cast<Wide>(*whole));
}

template <std::size_t N>
void appendHeader(std::string& s, const std::string_view (&columns)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (i) s += '\t';
        s += columns[i];
    }
    s += '\n';
}

bool readLength(std::string_view text, std::int64_t& v) {
    return parseWholeNumber(text, v) && v >= 1 && v <= kMaxLength;
}

}  // namespace

void appendFraction(std::string& s, Wide num, Wide den, int decimals) {
    Wide scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const bool negative = num < 0;
    const Wide mag = negative ? -num : num;
    // Half away from zero: (2 * mag * scale + den) / (2 * den).
    const Wide q = (2 * mag * scale + den) / (2 * den);
    if (negative && q != 0) s += '-';
    appendUnsigned(s, static_cast<std::uint64_t>(q / scale));
    if (decimals == 0) return;
    s += '.';
    std::string frac;
    appendUnsigned(frac, static_cast<std::uint64_t>(q % scale));
    s.append(static_cast<std::size_t>(decimals) - frac.size(), '0');
    s += frac;
}

bool parseOptions(std::span<const char* const> args, Options& opt, std::string& error) {
    bool haveListing = false, afterDashes = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (afterDashes || !a.starts_with("--")) {
            if (haveListing) {
                error = "more than one listing given (" + opt.listing + " and " + std::string(a) + ")";
                return false;
            }
            opt.listing = a;
            haveListing = true;
            continue;
        }
        if (a == "--") {
            afterDashes = true;
            continue;
        }
        // --name VALUE or --name=VALUE
        std::string_view name = a;
        std::string value;
        const std::size_t eq = a.find('=');
        if (eq != std::string_view::npos) name = a.substr(0, eq);
        if (name != "--inversions" && name != "--length1" && name != "--length2" && name != "--origin1" &&
            name != "--origin2" && name != "--map") {
            error = "unknown option " + std::string(name);
            return false;
        }
        if (eq != std::string_view::npos) {
            value = a.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = std::string(name) + " needs a value";
            return false;
        }
        const int g = name.ends_with('2') ? 1 : 0;
        std::int64_t n;
        if (name == "--inversions") {
            if (value.empty()) {
                error = "--inversions needs a file name";
                return false;
            }
            opt.inversions = value;
        } else if (name == "--map") {
            if (value.empty()) {
                error = "--map needs a file name";
                return false;
            }
            opt.map = value;
        } else if (name == "--length1" || name == "--length2") {
            if (!readLength(value.c_str(), n)) {
                error = std::string(name) + " must be a genome length in bp (a whole number from 1 to 10^15), not '" +
                        value + "'";
                return false;
            }
            opt.length[g] = n;
        } else {
            if (!readLength(value.c_str(), n)) {
                error = std::string(name) + " must be a position (a whole number from 1), not '" + value + "'";
                return false;
            }
            opt.origin[g] = n;
            opt.originGiven[g] = true;
        }
    }
    if (!haveListing) {
        error = "no listing given";
        return false;
    }
    for (int g = 0; g < 2; ++g) {
        if (opt.originGiven[g] && opt.length[g] && opt.origin[g] > *opt.length[g]) {
            error = "--origin" + std::to_string(g + 1) + " " + std::to_string(opt.origin[g]) +
                    " lies beyond --length" + std::to_string(g + 1) + " " + std::to_string(*opt.length[g]);
            return false;
        }
    }
    return true;
}

void writeSummary(Output& out, std::string_view listing, const Summary& s, const Options& opt) {
    std::string t;
    appendHeader(t, kColumns);
    if (!opt.map.empty()) {
        // A draft: the last column says how many joins of contigs were not
        // counted as adjacencies.
        t.pop_back();
        t += "\tcontig_joins\n";
    }
    appendCell(t, listing);
    const std::uint64_t counts[] = {s.rows,          s.collinearBlocks, s.backboneBlocks, s.backboneRows,
                                    s.homRows,       s.rcRows,          s.backboneBp[0],  s.homBp[0],
                                    s.rcBp[0],       s.backboneBp[1],   s.homBp[1],       s.rcBp[1],
                                    s.alignedBp[0],  s.alignedBp[1]};
    for (std::uint64_t v : counts) {
        t += '\t';
        appendUnsigned(t, v);
    }
    t += '\t';
    appendShare(t, s.backboneBp[0], s.alignedBp[0]);
    for (int g = 0; g < 2; ++g) {
        t += '\t';
        appendShare(t, s.backboneBp[g], opt.length[g] ? std::optional<std::uint64_t>(*opt.length[g]) : std::nullopt);
    }
    t += '\t';
    appendUnsigned(t, s.inversions);
    t += '\t';
    appendUnsigned(t, s.inversionBp1);
    if (s.order) {
        t += '\t';
        appendUnsigned(t, s.order->breakpoints);
        t += '\t';
        appendUnsigned(t, s.order->dcj);
    } else {
        t += "\tNA\tNA";
    }
    if (!opt.map.empty()) {
        t += '\t';
        if (s.order) appendUnsigned(t, s.order->joins);
        else t += "NA";
    }
    t += '\n';
    out.put(t);
}

void writeInversions(Output& out, const Tally& tally) {
    std::string t;
    appendHeader(t, kInversionColumns);
    out.put(t);
    std::uint64_t k = 0;
    for (const Inversion& inv : tally.inversions()) {
        const InversionLine line = tally.describe(inv);
        t.clear();
        appendUnsigned(t, ++k);
        for (std::uint64_t v : {std::uint64_t{inv.first} + 1, std::uint64_t{inv.last} + 1, line.rows}) {
            t += '\t';
            appendUnsigned(t, v);
        }
        for (std::int64_t v : {inv.start1, inv.end1, inv.start2, inv.end2}) {
            t += '\t';
            appendSigned(t, v);
        }
        for (std::uint64_t v : line.length) {
            t += '\t';
            appendUnsigned(t, v);
        }
        for (int g = 0; g < 2; ++g) {
            for (const auto& off : {line.originOffset[g], line.terminusOffset[g]}) {
                t += '\t';
                if (off) appendFraction(t, *off, line.twiceLength[g]);
                else t += "NA";
            }
        }
        t += '\n';
        out.put(t);
    }
}

namespace {

int tooManyRows(Output& err, std::string_view name, std::uint64_t line) {
    err.put(kProg);
    err.put(": ");
    err.put(name);
    err.put(": line ");
    err.putInt(static_cast<std::int64_t>(line));
    err.put(": more than 4294967294 rows\n");
    err.flush();
    return 1;
}

// Reads every row, then writes. Nothing goes to out (or to the inversions
// file) before the whole listing has been read and checked.
int tally(LineReader& in, std::string_view name, const Options& opt, Output& out, Output& err,
          std::string* inversionsOut) {
    Tally t(opt);
    if (!opt.map.empty()) {
        errno = 0;
        const int fd = openInput(opt.map.c_str());
        if (fd < 0) {
            const int e = errno ? errno : EISDIR;
            err.put(kProg);
            err.put(": cannot open ");
            err.put(opt.map);
            err.put(": ");
            err.put(std::string_view(std::strerror(e)));
            err.put('\n');
            err.flush();
            return 1;
        }
        LineReader mapIn(fd);
        RecordStarts records;
        std::string error;
        if (!readRecordStarts(mapIn, records, error)) {
            err.put(kProg);
            err.put(": ");
            err.put(opt.map);
            err.put(": ");
            err.put(error);
            err.put('\n');
            err.flush();
            return 1;
        }
        t.setRecords(std::move(records));
    }
    ListingRow row;
    std::string scratch;
    std::string_view line;
    LineReader::Status st;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        const ListingCheck c = parseListingRow(line, row, scratch);
        if (c.fault != ListingCheck::Fault::None) {
            reportBadListingLine(err, kProg, name, in.lineNumber(), c);
            return 1;
        }
        if (!t.add(row)) return tooManyRows(err, name, in.lineNumber());
        if (t.outsideRecords()) {
            err.put(kProg);
            err.put(": ");
            err.put(name);
            err.put(": line ");
            err.putInt(static_cast<std::int64_t>(in.lineNumber()));
            err.put(": genome-2 position ");
            err.putInt(t.outsidePosition());
            err.put(" lies in no record of ");
            err.put(opt.map);
            err.put('\n');
            err.flush();
            return 1;
        }
    }
    if (st == LineReader::Status::Error) {
        reportReadError(err, kProg, name, in.error());
        return 1;
    }
    const Summary& s = t.finish();

    AtomicFile file;
    if (!opt.inversions.empty()) {
        if (inversionsOut) {
            Output o(inversionsOut);
            writeInversions(o, t);
        } else {
            if (const int e = file.open(opt.inversions)) {
                err.put(kProg);
                err.put(": cannot write ");
                err.put(opt.inversions);
                err.put(": ");
                err.put(std::string_view(std::strerror(e)));
                err.put('\n');
                err.flush();
                return 1;
            }
            writeInversions(file.out(), t);
        }
    }
    writeSummary(out, name, s, opt);
    if (finishOutput(out, err, kProg) != 0) return 1;
    if (!opt.inversions.empty() && !inversionsOut) {
        if (const int e = file.commit()) {
            err.put(kProg);
            err.put(": error writing ");
            err.put(opt.inversions);
            err.put(": ");
            err.put(std::string_view(std::strerror(e)));
            err.put('\n');
            err.flush();
            return 1;
        }
    }
    return 0;
}

}  // namespace

int run(std::span<const char* const> args, Output& out, Output& err) {
    if (args.size() == 1 && std::string_view(args[0]) == "--help") {
        out.put(kUsage);
        return finishOutput(out, err, kProg);
    }
    Options opt;
    std::string error;
    if (!parseOptions(args, opt, error)) {
        err.put(kProg);
        err.put(": ");
        err.put(error);
        err.put("\n");
        err.put(kUsage);
        err.flush();
        return 1;
    }
    errno = 0;
    const int fd = openInput(opt.listing.c_str());
    if (fd < 0) {
        const int e = errno ? errno : EISDIR;
        err.put(kProg);
        err.put(": cannot open ");
        err.put(opt.listing);
        err.put(": ");
        err.put(std::string_view(std::strerror(e)));
        err.put('\n');
        err.flush();
        return 1;
    }
    // Reads of 256 KiB stay in the second-level cache, where the kernel's copy
    // into the buffer and the scan after it are fastest.
    LineReader in(fd, std::size_t{1} << 18);
    return tally(in, opt.listing, opt, out, err, nullptr);
}

int runOnBytes(std::string_view data, std::string_view name, const Options& opt, Output& out, Output& err,
               std::string* inversionsOut) {
    LineReader in(data);
    return tally(in, name, opt, out, err, inversionsOut);
}

}  // namespace spine::stats
