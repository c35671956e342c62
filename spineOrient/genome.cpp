#include "genome.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>
#include <zlib.h>

#include "decimal.hpp"
#include "lines.hpp"
#include "report.hpp"
#include "text.hpp"

namespace spine::orient {

namespace {

constexpr std::string_view kProgram = "spineOrient";

// kseq reads through this source. A failed gzread would otherwise look to kseq
// like more data (it stores -1 as the buffer end and reads again, forever on a
// persistent error), so a failure is recorded here and shown to kseq as the end
// of the file; the caller then reports it.
//
// The bytes pass through here once, so this is also where the file is checked
// to be FASTA (kseq skips anything before the first '>' or '@', which would take
// a GenBank file whose text holds a '>' for FASTA) and where the line of every
// record header is noted, for messages that name it.
struct GzSource {
    gzFile gz = nullptr;
    bool failed = false;
    bool notFasta = false;
    bool started = false;      // the first non-blank byte has been seen
    bool lineStart = true;
    std::uint64_t line = 1;
    std::vector<std::uint64_t> headerLines;  // line of each record header
    std::string reason;
};

void scanBytes(GzSource* src, const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        if (!src->started && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            src->started = true;
            if (c != '>') {
                src->notFasta = true;
                return;
            }
        }
        // kseq starts a record at a '>' or '@' that begins a line.
        if (src->lineStart && (c == '>' || c == '@')) src->headerLines.push_back(src->line);
        src->lineStart = c == '\n';
        if (c == '\n') ++src->line;
    }
}

// zlib's message for the stream's fault, without the "<fd:N>: " it puts first.
std::string zlibReason(int zerr, const char* msg) {
    if (zerr == Z_ERRNO) return std::strerror(errno);
    std::string_view m = msg ? msg : "read failed";
    if (m.starts_with("<fd:")) {
        const std::size_t at = m.find(": ");
        if (at != std::string_view::npos) m.remove_prefix(at + 2);
    }
    return std::string(m);
}

int gzSourceRead(GzSource* src, void* buf, int len) {
    if (src->failed || src->notFasta) return 0;
    const int n = gzread(src->gz, buf, static_cast<unsigned>(len));
    if (n >= 0) {
        scanBytes(src, static_cast<const unsigned char*>(buf), static_cast<std::size_t>(n));
        return src->notFasta ? 0 : n;
    }
    int zerr = 0;
    const char* msg = gzerror(src->gz, &zerr);
    src->failed = true;
    src->reason = zlibReason(zerr, msg);
    return 0;
}

}  // namespace

}  // namespace spine::orient

// kseq is a macro library; its functions become static members of this file.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <htslib/kseq.h>
namespace spine::orient {
namespace {
KSEQ_INIT(GzSource*, gzSourceRead)
}  // namespace
}  // namespace spine::orient
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace spine::orient {

namespace {

void lead(Output& err, std::string_view name) {
    err.put(kProgram);
    err.put(": ");
    err.put(name);
    err.put(": ");
}

bool fail(Output& err, std::string_view name, std::initializer_list<std::string_view> parts) {
    lead(err, name);
    for (std::string_view p : parts) err.put(p);
    err.put('\n');
    err.flush();
    return false;
}

bool failLine(Output& err, std::string_view name, std::uint64_t line, std::initializer_list<std::string_view> parts) {
    lead(err, name);
    err.put("line ");
    err.putInt(static_cast<std::int64_t>(line));
    err.put(": ");
    for (std::string_view p : parts) err.put(p);
    err.put('\n');
    err.flush();
    return false;
}

std::string number(std::uint64_t v) {
    char buf[kMaxDecimalLen];
    return std::string(buf, static_cast<std::size_t>(formatDecimal(static_cast<std::int64_t>(v), buf)));
}

// Checks the whole set once read: at least one record, no name twice, a total
// length that fits. where(i) names record i in a message.
template <class Where>
bool checkRecords(const std::vector<Record>& records, std::string_view name, Output& err, Where where) {
    if (records.empty()) return fail(err, name, {"no sequence records (empty, or not FASTA)"});
    std::unordered_map<std::string_view, std::size_t> seen;
    seen.reserve(records.size());
    std::int64_t total = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto [it, fresh] = seen.emplace(records[i].name, i);
        if (!fresh) {
            lead(err, name);
            err.put(where(i));
            err.put(": record name '");
            err.put(records[i].name);
            err.put("' given twice (first at ");
            err.put(where(it->second));
            err.put(")\n");
            err.flush();
            return false;
        }
        if (records[i].length > kMaxGenomeLength - total)
            return fail(err, name, {"records longer than ", number(kMaxGenomeLength), " bp in all"});
        total += records[i].length;
    }
    return true;
}

bool readIndex(LineReader& in, std::string_view name, std::vector<Record>& records, Output& err,
               std::vector<std::uint64_t>& lines) {
    std::string_view line, f[2];
    LineReader::Status st;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        if (splitTabs(line, f, 2) < 2)
            return failLine(err, name, in.lineNumber(), {"expected a record name and a length, tab-separated"});
        std::int64_t len = 0;
        if (f[0].empty()) return failLine(err, name, in.lineNumber(), {"empty record name"});
        if (!readDecimal(f[1], len) || len < 0)
            return failLine(err, name, in.lineNumber(), {"record length is not a whole number of bp"});
        records.push_back(Record{std::string(f[0]), len});
        lines.push_back(in.lineNumber());
    }
    if (st == LineReader::Status::Error) {
        reportReadError(err, kProgram, name, in.error());
        return false;
    }
    return checkRecords(records, name, err, [&](std::size_t i) { return "line " + number(lines[i]); });
}

bool readFasta(const char* path, std::vector<Record>& records, Output& err) {
    errno = 0;
    const int fd = openInput(path);
    if (fd < 0) return reportOpenFailure(err, path);
    GzSource src;
    src.gz = gzdopen(fd, "rb");
    if (!src.gz) {
        ::close(fd);
        return fail(err, path, {"cannot read: out of memory"});
    }
    gzbuffer(src.gz, 1u << 17);
    kseq_t* seq = kseq_init(&src);
    int r;
    while ((r = kseq_read(seq)) >= 0) {
        // The aligner counts sequence letters; blanks inside or at the end of a
        // sequence line are not bases (kseq keeps all but line ends).
        std::size_t blanks = 0;
        for (std::size_t i = 0; i < seq->seq.l; ++i) {
            const char c = seq->seq.s[i];
            blanks += c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
        }
        records.push_back(
            Record{std::string(seq->name.s, seq->name.l), static_cast<std::int64_t>(seq->seq.l - blanks)});
    }
    kseq_destroy(seq);
    // A stream cut short ends like a file to gzread; zlib keeps the fault.
    if (!src.failed) {
        int zerr = Z_OK;
        const char* msg = gzerror(src.gz, &zerr);
        if (zerr != Z_OK && zerr != Z_STREAM_END) {
            src.failed = true;
            src.reason = zlibReason(zerr, msg);
        }
    }
    gzclose(src.gz);
    if (src.failed) {
        err.put(kProgram);
        err.put(": error reading ");
        err.put(std::string_view(path));
        err.put(": ");
        err.put(src.reason);
        err.put('\n');
        err.flush();
        return false;
    }
    if (src.notFasta) return fail(err, path, {"not a FASTA file (its first character is not '>')"});
    if (r < -1) return fail(err, path, {"record ", number(records.size() + 1), " is cut short"});
    // Records are named by the line of their header when every header was seen.
    const bool byLine = src.headerLines.size() == records.size();
    auto where = [&](std::size_t i) {
        return byLine ? "line " + number(src.headerLines[i]) : "record " + number(i + 1);
    };
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].name.empty())
            return fail(err, path, {where(i), ": a record header without a name (a blank or nothing after '>')"});
    return checkRecords(records, path, err, where);
}

}  // namespace

bool reportOpenFailure(Output& err, std::string_view path) {
    const int e = errno ? errno : EISDIR;  // openInput turns a directory away by itself
    err.put(kProgram);
    err.put(": cannot open ");
    err.put(path);
    err.put(": ");
    err.put(std::string_view(std::strerror(e)));
    err.put('\n');
    err.flush();
    return false;
}

bool readGenome(const char* path, std::vector<Record>& records, Output& err) {
    records.clear();
    const std::string_view p(path);
    if (p.size() > 4 && p.substr(p.size() - 4) == ".fai") {
        errno = 0;
        const int fd = openInput(path);
        if (fd < 0) return reportOpenFailure(err, p);
        LineReader in(fd);
        std::vector<std::uint64_t> lines;
        return readIndex(in, p, records, err, lines);
    }
    return readFasta(path, records, err);
}

bool readIndexBytes(std::string_view data, std::string_view name, std::vector<Record>& records, Output& err) {
    records.clear();
    LineReader in(data);
    std::vector<std::uint64_t> lines;
    return readIndex(in, name, records, err, lines);
}

}  // namespace spine::orient
