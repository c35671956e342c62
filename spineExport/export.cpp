/*
 * Turns a listing of segment pairs between two genomes into a BED or GFF3 track on one of them.
 * run reads the options, builds a Genome for each side from an index, a map or just a name, and
 * passes the opened listing to writeTrack; runOnBytes joins at that last step with a listing
 * already in memory. For each row, Genome::locate cuts both segments at record ends and converts
 * them to the numbering of the records' own file. The features are gathered, sorted and only then
 * written, so a bad row ends the run with a message and status 1 before any track text goes out.
 */
#include "export.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "decimal.hpp"
#include "lines.hpp"
#include "report.hpp"
#include "text.hpp"

namespace spine::exporter {

namespace {

constexpr std::string_view kProg = kProgram;
// Longer genomes than this are not genomes; it keeps sums of positions exact.
constexpr std::int64_t kMaxTotal = std::int64_t{1} << 60;

// formatDecimal returns the number of characters it put in buf, and just those are appended, so no
// terminator is needed.
void appendNumber(std::string& s, std::int64_t v) {
    char buf[kMaxDecimalLen];
    s.append(buf, static_cast<std::size_t>(formatDecimal(v, buf)));
}

// Takes an unsigned char because a negative char would shift to a negative table index. The high
// half goes first: a tab, 9, becomes %09.
void appendHex(std::string& s, unsigned char c) {
    constexpr char kHex[] = "0123456789ABCDEF";
    s += '%';
    s += kHex[c >> 4];
    s += kHex[c & 15];
}

std::string lineMessage(std::string_view path, std::uint64_t line, std::string_view what) {
    return std::string(path) + ": line " + std::to_string(line) + ": " + std::string(what);
}

bool readAllOf(const std::string& path, std::string& data, std::string& error) {
    // openInput can fail without setting errno, which is then reported as a directory. Clearing
    // errno first keeps an older error from being shown instead.
    errno = 0;
    const int fd = openInput(path.c_str());
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno ? errno : EISDIR);
        return false;
    }
    const int e = readAll(fd, data);
    ::close(fd);
    if (e != 0) {
        error = "error reading " + path + ": " + std::strerror(e);
        return false;
    }
    return true;
}

// Names go straight into tab-separated lines, where a tab or line end would break the row.
// Refusing empty values also lets the rest of the code read an empty path as "not given".
bool validName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '\t' || c == '\n' || c == '\r') return false;
    return true;
}

}  // namespace

// Used when only a name is known: one record from position 1 with length 0. While lengthsKnown is
// false, locate passes segments through as they are, with no bounds to check.
Genome::Genome(std::string name) { records_.push_back(Record{std::move(name), 1, 0, false}); }

// Lays the records end to end in the order given, overwriting start and order: lengths 500 and 300
// start at 1 and 501.
Genome Genome::concatenated(std::vector<Record> records) {
    Genome g;
    std::int64_t at = 1;
    std::size_t order = 0;
    for (Record& r : records) {
        r.start = at;
        r.order = order++;
        at += r.length;
    }
    g.records_ = std::move(records);
    return g;
}

// Accepts records only if they tile the genome from 1 with no gap or overlap, whatever order they
// came in. On failure error is set and genome is left as it was.
bool Genome::placed(std::vector<Record> records, Genome& genome, std::string& error) {
    // The file order has to be noted before the sort loses it; writeTrack sorts its output by it.
    for (std::size_t i = 0; i < records.size(); ++i) records[i].order = i;
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.start < b.start; });
    std::int64_t at = 1;
    for (const Record& r : records) {
        // Checking before adding also bounds the sum: readMap caps start and length at 2^60, so at
        // never passes 2^61.
        if (r.start != at) {
            error = "record " + r.name + " starts at " + std::to_string(r.start) + ", not at " + std::to_string(at) +
                    " where the records before it end: not a map of one genome";
            return false;
        }
        at += r.length;
    }
    genome.records_ = std::move(records);
    return true;
}

// The end of the last record is the total because records_ is sorted by start and has no gaps.
std::int64_t Genome::total() const noexcept {
    return records_.empty() ? 0 : records_.back().start + records_.back().length - 1;
}

// Cuts lo to hi, both included, at record ends and gives one piece per record touched, in genome
// order. Returns false if any of it lies outside the records; pieces may then hold the part
// already found, so the caller must not use them.
bool Genome::locate(std::int64_t lo, std::int64_t hi, std::vector<Piece>& pieces) const {
    pieces.clear();
    if (!lengthsKnown()) {
        pieces.push_back(Piece{0, lo, hi, false});
        return true;
    }
    // The first record that starts after lo, less one, holds lo.
    auto it = std::upper_bound(records_.begin(), records_.end(), lo,
                               [](std::int64_t p, const Record& r) { return p < r.start; });
    if (it == records_.begin()) return false;
    // Starts at the record found above and walks on until the whole stretch is covered. Running
    // out of records first means that hi lies past the end of the genome.
    for (std::size_t i = static_cast<std::size_t>(it - records_.begin()) - 1; lo <= hi; ++i) {
        if (i >= records_.size()) return false;
        const Record& r = records_[i];
        const std::int64_t end = r.start + r.length - 1;
        if (lo > end) continue;  // an empty record
        const std::int64_t top = std::min(hi, end);
        Piece p{i, lo - r.start + 1, top - r.start + 1, r.turned};
        // Turning swaps the ends, so lo comes from top. For a record at 501 of length 300, 511 to
        // 520 is 11 to 20 on the placed record, and 300 - 19 = 281 to 300 - 10 = 290 in the file.
        if (r.turned) {  // position p of a turned record of length U was U - p + 1 in the file
            p.lo = r.length - (top - r.start);
            p.hi = r.length - (lo - r.start);
        }
        pieces.push_back(p);
        // The next piece starts right after this one, so the pieces together cover the stretch
        // with no base lost or repeated.
        lo = top + 1;
    }
    return true;
}

// Keeps only the characters GFF3 allows bare in its first column and writes the rest as hex bytes,
// so "chr 1" becomes chr%201. '%' is escaped too, which keeps the result reversible.
void appendSeqid(std::string& s, std::string_view name) {
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view(".:^*$@!+_?|-").find(ch) != std::string_view::npos;
        if (plain) s += ch;
        else appendHex(s, c);
    }
}

// Escapes the characters that separate attributes and values, along with control and non-ASCII
// bytes. A multi-byte UTF-8 character becomes one %XX per byte.
void appendAttributeValue(std::string& s, std::string_view value) {
    for (char ch : value) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7f || std::string_view(";=&,%").find(ch) != std::string_view::npos) appendHex(s, c);
        else s += ch;
    }
}

// Appends to records, which the caller passes in empty. Only name and length are used; start is
// left 0 here because concatenated assigns it.
bool readIndex(std::string_view data, std::string_view path, std::vector<Record>& records, std::string& error) {
    LineReader in(data);
    std::string_view line;
    std::int64_t total = 0;
    while (in.next(line) == LineReader::Status::Line) {
        std::string_view f[3];
        const std::size_t n = splitTabs(line, f, 3);
        std::int64_t len = 0;
        if (n < 2 || f[0].empty() || !parseWholeNumber(f[1], len) || len < 1) {
            error = lineMessage(path, in.lineNumber(), "not a FASTA index line (name, then length in bp)");
            return false;
        }
        // The track refers to a record by name alone, so two records with the same name could not
        // be told apart.
        for (const Record& r : records)
            if (r.name == f[0]) {
                error = lineMessage(path, in.lineNumber(), "record " + std::string(f[0]) + " is named twice");
                return false;
            }
        // Both the cap on len and the check after each addition are needed: total is at most 2^60
        // before the sum and 2^61 after it, so it cannot overflow however large a length is
        // claimed.
        total += std::min(len, kMaxTotal);
        if (total > kMaxTotal) {
            error = lineMessage(path, in.lineNumber(), "the records add up to more than 2^60 bp");
            return false;
        }
        records.push_back(Record{std::string(f[0]), 0, len, false});
    }
    if (records.empty()) {
        error = std::string(path) + ": no records";
        return false;
    }
    return true;
}

// Unlike readIndex, takes the start from the file. Lines may come in any order, and whether the
// starts fit together is left to Genome::placed.
bool readMap(std::string_view data, std::string_view path, std::vector<Record>& records, std::string& error) {
    LineReader in(data);
    std::string_view line;
    while (in.next(line) == LineReader::Status::Line) {
        std::string_view f[9];
        const std::size_t n = splitTabs(line, f, 9);
        std::int64_t len = 0, start = 0;
        // Exactly eight fields are required, which tells a map from a plain FASTA index. The caps
        // on length and start are what keep the sums in placed and locate within 64 bits.
        if (n != 8 || f[0].empty() || !parseWholeNumber(f[1], len) || len < 1 || len > kMaxTotal ||
            !parseWholeNumber(f[3], start) || start < 1 || start > kMaxTotal || (f[4] != "+" && f[4] != "-")) {
            error = lineMessage(path, in.lineNumber(),
                                "not a spineOrient map line (name, length, original start, new start, strand, "
                                "forward bp, reverse bp, unit)");
            return false;
        }
        // The start kept is the new one, from the fourth column, since the listing's coordinates
        // refer to the genome as rearranged. Strand '-' marks a turned record, whose positions
        // locate counts back from the end.
        records.push_back(Record{std::string(f[0]), start, len, f[4] == "-"});
    }
    if (records.empty()) {
        error = std::string(path) + ": no records";
        return false;
    }
    return true;
}

// Fills opt from left to right and stops at the first fault with error set, when opt may be partly
// filled. A repeated value option replaces the earlier one, while a second listing or track option
// is refused.
bool parseOptions(std::span<const char* const> args, Options& opt, std::string& error) {
    bool haveListing = false, afterDashes = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // A single leading dash does not make an option, so such an argument is taken as the
        // listing. After "--" even names that start with two dashes are.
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
        struct Target { std::string_view flag; Format format; int genome; };
        // One flag settles both format and genome, the latter counted from 0. The match is on the
        // whole argument, so "--bed1=x" falls through to the value options and is reported as
        // unknown.
        constexpr Target kTargets[] = {{"--bed1", Format::Bed, 0}, {"--bed2", Format::Bed, 1},
                                       {"--gff3-1", Format::Gff3, 0}, {"--gff3-2", Format::Gff3, 1}};
        bool target = false;
        for (const Target& t : kTargets) {
            if (a != t.flag) continue;
            // Also catches the same flag given twice.
            if (opt.haveTarget) {
                error = "give one of --bed1, --bed2, --gff3-1, --gff3-2, not two";
                return false;
            }
            opt.format = t.format;
            opt.genome = t.genome;
            opt.haveTarget = target = true;
        }
        if (target) continue;
        std::string_view name = a;
        std::string value;
        const std::size_t eq = a.find('=');
        if (eq != std::string_view::npos) name = a.substr(0, eq);
        // Selects where the value goes before the value is read, so an unknown option is reported
        // as such even when it is the last argument.
        std::string* into = name == "--name1"      ? &opt.name[0]
                            : name == "--name2"    ? &opt.name[1]
                            : name == "--records1" ? &opt.records[0]
                            : name == "--records2" ? &opt.records[1]
                            : name == "--map"      ? &opt.map
                                                   : nullptr;
        if (!into) {
            error = "unknown option " + std::string(name);
            return false;
        }
        // Both "--map=file" and "--map file" work. In the second form the next argument is taken
        // whatever it looks like, and ++i keeps it from being read again as the listing.
        if (eq != std::string_view::npos) value = a.substr(eq + 1);
        else if (i + 1 < args.size()) value = args[++i];
        else {
            error = std::string(name) + " needs a value";
            return false;
        }
        if (!validName(value)) {
            error = std::string(name) + " needs a value without tabs or line ends";
            return false;
        }
        *into = value;
    }
    if (!haveListing) {
        error = "no listing given";
        return false;
    }
    if (!opt.haveTarget) {
        error = "give one of --bed1, --bed2, --gff3-1, --gff3-2";
        return false;
    }
    // run would read only the map for genome 2, so the index would be dropped without a word.
    if (!opt.map.empty() && !opt.records[1].empty()) {
        error = "--map and --records2 both describe genome 2's records: give one";
        return false;
    }
    return true;
}

namespace {

// One feature before it is written: its place in the exported genome and what
// it says of the row.
struct Feature {
    // Index into the genome's records_, which are sorted by start; it is not the record's place in
    // its file.
    std::size_t record;
    std::int64_t lo, hi;
    std::uint32_t row;    // 0-based listing row
    // Pieces count from 1, so 0 is free to mark a row that was not cut.
    std::uint32_t part;   // 0: the whole row; k: its k-th piece
    char strand;
    std::uint32_t text;   // offset of its partner text in the arena
    std::uint32_t textLen;
};

void putMessage(Output& err, std::string_view message) {
    err.put(kProg);
    err.put(": ");
    err.put(message);
    err.put('\n');
    err.flush();
}

// Returns the exit status. All features stay in memory until the listing ends, because their
// sorted order is known only then.
int writeTrack(LineReader& in, std::string_view name, const Options& opt, const Genome genomes[2], Output& out,
               Output& err) {
    const int g = opt.genome, other = 1 - opt.genome;
    const Genome& mine = genomes[g];
    const Genome& partner = genomes[other];
    std::vector<Feature> features;
    std::string arena;  // labels and attribute texts, back to back
    std::vector<Piece> pieces, partnerPieces;
    ListingRow row;
    std::string scratch;
    std::string_view line;
    LineReader::Status st;
    std::uint64_t rows = 0;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        const ListingCheck c = parseListingRow(line, row, scratch);
        if (c.fault != ListingCheck::Fault::None) {
            reportBadListingLine(err, kProg, name, in.lineNumber(), c);
            return 1;
        }
        // The largest row index let through is 4294967293, so the row + 1 written in the ID still
        // fits in 32 bits.
        if (rows >= 0xfffffffeu) {
            putMessage(err, lineMessage(name, in.lineNumber(), "more than 4294967294 rows"));
            return 1;
        }
        const std::int64_t ends[2][2] = {{row.start1, row.end1}, {row.start2, row.end2}};
        std::int64_t lo[2], hi[2];
        for (int k = 0; k < 2; ++k) {
            // Ends may be signed and in either order; only their size counts here, as the
            // direction comes from row.reverse. Ends -520 and -511 give lo 511 and hi 520.
            const std::uint64_t a = magnitude(ends[k][0]), b = magnitude(ends[k][1]);
            // Zero is refused because positions count from 1, and the upper limit is tested on the
            // unsigned value, before the cast to a signed type.
            if (std::min(a, b) == 0 || std::max(a, b) > static_cast<std::uint64_t>(kMaxTotal)) {
                putMessage(err, lineMessage(name, in.lineNumber(),
                                            "genome-" + std::to_string(k + 1) + " ends " + std::to_string(ends[k][0]) +
                                                " and " + std::to_string(ends[k][1]) + " are not positions from 1"));
                return 1;
            }
            lo[k] = static_cast<std::int64_t>(std::min(a, b));
            hi[k] = static_cast<std::int64_t>(std::max(a, b));
        }
        // The partner is located even for BED, which does not print it, so a listing that does not
        // fit the given records is refused in either format.
        for (int k : {g, other}) {
            std::vector<Piece>& into = k == g ? pieces : partnerPieces;
            if (!genomes[k].locate(lo[k], hi[k], into)) {
                putMessage(err, lineMessage(name, in.lineNumber(),
                                            "genome-" + std::to_string(k + 1) + " segment " + std::to_string(lo[k]) +
                                                ".." + std::to_string(hi[k]) + " lies beyond the genome's records (" +
                                                std::to_string(genomes[k].total()) + " bp in all)"));
                return 1;
            }
        }
        // What every piece of the row carries: the label, then (GFF3) the
        // partner's places and the circular numbers.
        const std::size_t at = arena.size();
        if (opt.format == Format::Bed) {
            for (char ch : row.label) {
                const unsigned char u = static_cast<unsigned char>(ch);
                if (u < 0x20 || u == 0x7f) appendHex(arena, u);  // a control byte would end the line
                else arena += ch;
            }
        } else {
            // Starts with a semicolon because this text is written straight after the ID
            // attribute.
            arena += ";Name=";
            appendAttributeValue(arena, row.label);
            arena += ";partner=";
            // A partner segment that crosses records is listed as several places, such as
            // chrA:491-500,chrB:1-10. These commas separate values; a comma inside a name is
            // escaped.
            for (std::size_t i = 0; i < partnerPieces.size(); ++i) {
                const Piece& p = partnerPieces[i];
                if (i) arena += ',';
                appendAttributeValue(arena, partner.records()[p.record].name);
                arena += ':';
                appendNumber(arena, p.lo);
                arena += '-';
                appendNumber(arena, p.hi);
            }
            arena += ";circular1=";
            appendNumber(arena, row.circ1);
            arena += ";circular2=";
            appendNumber(arena, row.circ2);
        }
        const std::uint32_t len = static_cast<std::uint32_t>(arena.size() - at);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            // A turned record runs against the listing, which flips the strand: a reverse row on a
            // turned record becomes '+'. Pieces of one row can therefore differ in strand.
            const bool minus = row.reverse != p.turned;
            features.push_back(Feature{p.record, p.lo, p.hi, static_cast<std::uint32_t>(rows),
                                       pieces.size() == 1 ? 0u : static_cast<std::uint32_t>(i + 1),
                                       minus ? '-' : '+', static_cast<std::uint32_t>(at), len});
        }
        ++rows;
    }
    // The loop ends on a failed read as well as at the end of the listing. Without this check a
    // cut-off listing would give a shorter track that looks complete.
    if (st == LineReader::Status::Error) {
        reportReadError(err, kProg, name, in.error());
        return 1;
    }
    // Sorted along the genome as its file has it (records in file order), as
    // indexers and browsers want them.
    const std::vector<Record>& recs = mine.records();
    // Compares order, not the record index, since a map may have rearranged the records. Ties keep
    // the order of the listing.
    std::stable_sort(features.begin(), features.end(), [&recs](const Feature& a, const Feature& b) {
        if (a.record != b.record) return recs[a.record].order < recs[b.record].order;
        if (a.lo != b.lo) return a.lo < b.lo;
        return a.hi < b.hi;
    });

    std::string s;
    if (opt.format == Format::Gff3) {
        s += "##gff-version 3\n";
        if (mine.lengthsKnown()) {
            // Each order value must occur once, from 0 to size - 1, or a slot would stay null and
            // be followed below. Both concatenated and placed number the records that way.
            std::vector<const Record*> inFileOrder(recs.size());
            for (const Record& r : recs) inFileOrder[r.order] = &r;
            for (const Record* rp : inFileOrder) {
                const Record& r = *rp;
                s += "##sequence-region ";
                appendSeqid(s, r.name);
                s += " 1 ";
                appendNumber(s, r.length);
                s += '\n';
            }
        }
    }
    for (const Feature& f : features) {
        const std::string& seq = mine.records()[f.record].name;
        const std::string_view text(arena.data() + f.text, f.textLen);
        if (opt.format == Format::Bed) {
            s += seq;
            s += '\t';
            // BED counts starts from 0 and leaves the end out, so only lo is shifted: 11 to 20 is
            // written as 10 and 20. The GFF3 branch writes both ends unchanged.
            appendNumber(s, f.lo - 1);
            s += '\t';
            appendNumber(s, f.hi);
            s += '\t';
            s += text;
            s += "\t0\t";
            s += f.strand;
            s += '\n';
        } else {
            appendSeqid(s, seq);
            s += "\tspine\tsyntenic_region\t";
            appendNumber(s, f.lo);
            s += '\t';
            appendNumber(s, f.hi);
            s += "\t.\t";
            s += f.strand;
            s += "\t.\tID=row";
            appendNumber(s, f.row + 1);
            // IDs must be unique, so the pieces of a cut row get a suffix: row 7 in two pieces
            // gives row7.1 and row7.2, while an uncut row is plain row7.
            if (f.part) {
                s += '.';
                appendNumber(s, f.part);
            }
            s += text;
            s += '\n';
        }
        // Passing the text on once it exceeds 64 KiB keeps this buffer small however many features
        // there are; the remainder goes out after the loop.
        if (s.size() > (1u << 16)) {
            out.put(s);
            s.clear();
        }
    }
    out.put(s);
    return finishOutput(out, err, kProg);
}

}  // namespace

// Gives the same track and messages as run for the same listing; name serves only in messages, and
// the caller must have built both genomes.
int runOnBytes(std::string_view data, std::string_view name, const Options& opt, const Genome genomes[2],
               Output& out, Output& err) {
    LineReader in(data);
    return writeTrack(in, name, opt, genomes, out, err);
}

int run(std::span<const char* const> args, Output& out, Output& err) {
    // Help is recognised only as the sole argument; next to others, "--help" reaches parseOptions
    // and is an unknown option.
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
    // Both start as a single named record. If a file describes the genome, the whole object is
    // replaced below and the name given by option is not used.
    Genome genomes[2] = {Genome(opt.name[0]), Genome(opt.name[1])};
    for (int g = 0; g < 2; ++g) {
        // A map can only describe the second genome, so the first uses its index or stays a bare
        // name.
        const std::string& path = g == 1 && !opt.map.empty() ? opt.map : opt.records[g];
        if (path.empty()) continue;
        std::string data;
        std::vector<Record> records;
        if (!readAllOf(path, data, error)) {
            putMessage(err, error);
            return 1;
        }
        if (g == 1 && !opt.map.empty()) {
            if (!readMap(data, path, records, error) || !Genome::placed(std::move(records), genomes[1], error)) {
                // Messages from readMap already begin with the path but those from placed do not,
                // so the path is added only where it is lacking.
                putMessage(err, error.starts_with(path) ? error : path + ": " + error);
                return 1;
            }
        } else {
            if (!readIndex(data, path, records, error)) {
                putMessage(err, error);
                return 1;
            }
            genomes[g] = Genome::concatenated(std::move(records));
        }
    }
    errno = 0;
    const int fd = openInput(opt.listing.c_str());
    if (fd < 0) {
        putMessage(err, "cannot open " + opt.listing + ": " + std::strerror(errno ? errno : EISDIR));
        return 1;
    }
    LineReader in(fd);
    return writeTrack(in, opt.listing, opt, genomes, out, err);
}

}  // namespace spine::exporter
