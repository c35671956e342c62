#include "genome.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <unistd.h>
#include <zlib.h>

#include "lines.hpp"
#include "text.hpp"

namespace spine::align {

namespace {

// zlib reads plain and gzip files alike. The FASTA parser cannot tell a failed
// read from the end of the file, so a failure is remembered here and the reader
// sees an end.
struct GzSource {
    gzFile gz = nullptr;
    bool failed = false;
    std::string reason;
};

int readSource(GzSource* s, void* buf, int len) {
    const int n = gzread(s->gz, buf, static_cast<unsigned>(len));
    if (n >= 0) return n;
    s->failed = true;
    int code = 0;
    const char* msg = gzerror(s->gz, &code);
    s->reason = code == Z_ERRNO ? std::strerror(errno) : (msg ? msg : "read failed");
    return 0;
}

}  // namespace

// The field's FASTA/FASTQ parser (htslib's kseq), expanded here for the reader
// above. Its code is not ours to tidy, so its warnings are silenced.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <htslib/kseq.h>
KSEQ_INIT(GzSource*, readSource)
#pragma GCC diagnostic pop

std::int64_t Genome::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? -1 : it->second;
}

bool Genome::indexNames(std::string* repeated) {
    byName_.clear();
    byName_.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!byName_.emplace(records[i].name, static_cast<std::int64_t>(i)).second) {
            if (repeated) *repeated = records[i].name;
            return false;
        }
    }
    return true;
}

namespace {

void addRecord(Genome& g, std::string_view name, std::int64_t length) {
    Record r;
    r.name = std::string(name);
    r.length = length;
    r.offset = g.length;
    g.length += length;
    g.records.push_back(std::move(r));
}

bool readFasta(GzSource& src, std::string_view path, Genome& g, std::string* error) {
    kseq_t* seq = kseq_init(&src);
    int n;
    bool ok = true;
    while ((n = kseq_read(seq)) >= 0) {
        // Aligners count sequence letters: blanks inside or at the end of a
        // sequence line are not bases (spineOrient counts the same way).
        std::string bases(seq->seq.s, seq->seq.l);
        std::erase_if(bases, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; });
        addRecord(g, std::string_view(seq->name.s, seq->name.l), static_cast<std::int64_t>(bases.size()));
        g.sequences.push_back(std::move(bases));
    }
    if (n < -1) {
        ok = false;
        *error = std::string(path) + ": record " + std::to_string(g.records.size() + 1) +
                 (n == -2 ? ": its quality line does not match its sequence" : ": sequence too long");
    }
    kseq_destroy(seq);
    return ok;
}

// An index: one record a line, its name and length in the first two
// tab-separated fields (the other fields, if any, are not needed here).
bool readIndex(std::string_view text, std::string_view path, Genome& g, std::string* error) {
    LineReader in(text);
    std::string_view line;
    while (in.next(line) == LineReader::Status::Line) {
        std::string_view f[3];
        const std::size_t nf = splitTabs(line, f, 3);
        std::int64_t len = -1;
        const char* end = f[1].data() + f[1].size();
        const bool number = nf >= 2 && !f[1].empty() &&
                            std::from_chars(f[1].data(), end, len).ptr == end && len >= 0;
        if (nf < 2 || f[0].empty() || !number) {
            *error = std::string(path) + ": line " + std::to_string(in.lineNumber()) +
                     ": not a FASTA index line (expected a record name, a tab and its length)";
            return false;
        }
        if (len > (std::int64_t{1} << 48)) {
            *error = std::string(path) + ": line " + std::to_string(in.lineNumber()) + ": record too long";
            return false;
        }
        addRecord(g, f[0], len);
    }
    return true;
}

}  // namespace

bool readGenome(const char* path, GenomeSource allowed, Genome& g, std::string* error) {
    g = Genome();
    const std::string_view name(path);
    errno = 0;
    const int fd = openInput(path);
    if (fd < 0) {
        *error = "cannot open " + std::string(name) + ": " + std::strerror(errno ? errno : EISDIR);
        return false;
    }
    GzSource src;
    src.gz = gzdopen(fd, "rb");
    if (!src.gz) {
        ::close(fd);
        *error = "cannot open " + std::string(name) + ": out of memory";
        return false;
    }
    gzbuffer(src.gz, 1 << 17);
    // The first byte that is not white space tells FASTA from an index.
    int c;
    while ((c = gzgetc(src.gz)) != -1 && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
    }
    int zcode = 0;
    bool ok = true;
    if (c == -1) {
        const char* msg = gzerror(src.gz, &zcode);
        if (zcode != Z_OK) {
            *error = "error reading " + std::string(name) + ": " +
                     (zcode == Z_ERRNO ? std::strerror(errno) : msg);
        } else {
            *error = std::string(name) + ": empty file (no sequence records)";
        }
        ok = false;
    } else if (c == '>' || c == '@') {
        gzungetc(c, src.gz);
        ok = readFasta(src, name, g, error);
    } else if (allowed == GenomeSource::FastaOrIndex) {
        std::string text(1, static_cast<char>(c));
        char buf[1 << 16];
        int n;
        while ((n = readSource(&src, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
        if (!src.failed) ok = readIndex(text, name, g, error);
    } else {
        *error = std::string(name) + ": not a FASTA file (it does not start with a '>' header line)";
        ok = false;
    }
    // A gzip stream that breaks off reads as an early end; zlib still knows.
    if (ok && !src.failed) {
        const char* msg = gzerror(src.gz, &zcode);
        if (zcode != Z_OK) {
            src.failed = true;
            src.reason = zcode == Z_ERRNO ? std::strerror(errno) : msg;
        }
    }
    gzclose(src.gz);
    if (ok && src.failed) {
        *error = "error reading " + std::string(name) + ": " + src.reason;
        ok = false;
    }
    if (ok && g.records.empty()) {
        *error = std::string(name) + ": no sequence records";
        ok = false;
    }
    if (ok && g.length == 0) {
        *error = std::string(name) + ": the records hold no bases";
        ok = false;
    }
    if (!ok) g = Genome();
    g.path = std::string(name);
    return ok;
}

}  // namespace spine::align
