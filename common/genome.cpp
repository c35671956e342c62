/*
 * Reads a genome from a FASTA, FASTQ, GenBank or FASTA index source and passes its records, one at
 * a time and in order, to a callback. GzLines (a file, plain or gzipped) or TextLines (bytes in
 * memory) cuts the input into numbered lines. Parser picks the format from the first line that is
 * not blank, builds one record at a time and hands it to the sink once it is complete.
 * Parser::finish has to follow the last line, because a FASTA record has no end mark of its own. A
 * false result comes with a filled GenomeProblem, except when the sink itself stopped the reading.
 */
#include "genome.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <unordered_map>
#include <zlib.h>

#include "decimal.hpp"
#include "lines.hpp"
#include "report.hpp"
#include "text.hpp"

namespace spine {

std::string_view genomeFormatName(GenomeFormat f) noexcept {
    switch (f) {
    case GenomeFormat::Fasta: return "FASTA";
    case GenomeFormat::Fastq: return "FASTQ";
    case GenomeFormat::GenBank: return "GenBank";
    case GenomeFormat::Index: return "FASTA index";
    }
    return "FASTA";
}

// Kind::None prints nothing, so a reading that the sink stopped, which returns false without a
// fault, stays silent here. Of the other fields, openErrno is read for Open alone and line for
// Line alone.
void reportGenomeProblem(Output& err, std::string_view prog, std::string_view path, const GenomeProblem& p) {
    switch (p.kind) {
    case GenomeProblem::Kind::None: break;
    case GenomeProblem::Kind::Open: reportOpenError(err, prog, path, p.openErrno); break;
    case GenomeProblem::Kind::Read: reportReadFailure(err, prog, path, p.what); break;
    case GenomeProblem::Kind::File: reportFileProblem(err, prog, path, p.what); break;
    case GenomeProblem::Kind::Line: reportLineProblem(err, prog, path, p.line, p.what); break;
    }
}

namespace {

// zlib's message for a stream's fault, without the "<fd:N>: " it puts first.
std::string zlibReason(gzFile gz) {
    int code = Z_OK;
    const char* msg = gzerror(gz, &code);
    // With Z_ERRNO the cause lies in errno and not in zlib's message, so errno has to be read
    // before another call can change it.
    if (code == Z_ERRNO) return std::strerror(errno);
    std::string_view m = msg && *msg ? msg : "read failed";
    if (m.starts_with("<fd:")) {
        const std::size_t at = m.find(": ");
        if (at != std::string_view::npos) m.remove_prefix(at + 2);
    }
    return std::string(m);
}

// The lines of a file read through zlib, which reads plain files as they are
// and gzip files decompressed: big reads, memchr for the line ends, lines of
// any length (a whole chromosome on one line is common). A line is returned
// without its LF and without CRs at its end; the line number counts every LF.
class GzLines {
public:
    explicit GzLines(gzFile gz) : gz_(gz), buf_(new char[kChunk]), cap_(kChunk) {}

    // The view points into the buffer and holds until the next call, when refill may move the
    // bytes or replace the buffer. A last line without an LF is returned and counted too; a file
    // that ends in an LF yields no extra empty line.
    bool next(std::string_view& line) {
        for (;;) {
            // The search starts at scan_, not at start_, so a long line that needs several refills
            // has each byte searched once instead of from its beginning every time.
            const void* nl = scan_ < end_ ? std::memchr(buf_.get() + scan_, '\n', end_ - scan_) : nullptr;
            if (nl) {
                const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(nl) - buf_.get());
                line = trim(std::string_view(buf_.get() + start_, at - start_));
                start_ = scan_ = at + 1;
                ++lineNo_;
                return true;
            }
            scan_ = end_;
            if (eof_) {
                // Nothing is left after the last LF. After a read error the leftover bytes still
                // come out as a last line, so the caller has to ask failed() before it trusts a
                // complaint about that line.
                if (start_ == end_) return false;
                line = trim(std::string_view(buf_.get() + start_, end_ - start_));
                start_ = scan_ = end_;
                ++lineNo_;
                return true;
            }
            refill();
        }
    }
    std::uint64_t lineNumber() const noexcept { return lineNo_; }
    // After next() returned false: a read error or a broken stream, and why.
    bool failed() const noexcept { return failed_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    static std::string_view trim(std::string_view s) noexcept {
        while (!s.empty() && s.back() == '\r') s.remove_suffix(1);
        return s;
    }

    // Adds bytes behind the unfinished line, or sets eof_. The unfinished line is first moved to
    // the front, so the buffer grows only when that one line fills all of it: with 1 MiB to start
    // with, a line of 5 MiB takes it to 2, 4 and then 8 MiB.
    void refill() {
        if (start_ > 0) {
            std::memmove(buf_.get(), buf_.get() + start_, end_ - start_);
            end_ -= start_;
            scan_ -= start_;
            start_ = 0;
        }
        if (end_ == cap_) {  // a line longer than the buffer
            std::unique_ptr<char[]> bigger(new char[cap_ * 2]);
            std::memcpy(bigger.get(), buf_.get(), end_);
            buf_ = std::move(bigger);
            cap_ *= 2;
        }
        // gzread takes an unsigned count but returns an int, hence the cap. After the step above
        // there is at least one free byte, so a result of 0 means the end of the data and not a
        // request for nothing.
        const std::size_t room = std::min<std::size_t>(cap_ - end_, INT_MAX / 2);
        const int n = gzread(gz_, buf_.get() + end_, static_cast<unsigned>(room));
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            return;
        }
        eof_ = true;
        // A gzip stream that breaks off reads like the end of the file; zlib
        // still knows it.
        int code = Z_OK;
        gzerror(gz_, &code);
        if (n < 0 || (code != Z_OK && code != Z_STREAM_END)) {
            failed_ = true;
            reason_ = zlibReason(gz_);
        }
    }

    gzFile gz_;
    std::unique_ptr<char[]> buf_;
    // Offsets into buf_, with start_ <= scan_ <= end_ <= cap_. The bytes from start_ to end_ are
    // read but not yet returned, and those from start_ to scan_ are known to hold no LF.
    std::size_t cap_, start_ = 0, scan_ = 0, end_ = 0;
    bool eof_ = false, failed_ = false;
    std::string reason_;
    std::uint64_t lineNo_ = 0;
};

// The same lines from bytes in memory (plain text only).
class TextLines {
public:
    // Keeps a view and no copy: the text must outlive this object and the lines taken from it.
    explicit TextLines(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        // at_ stands one past the size after a last line without an LF, so the test is >= and not
        // ==. "a\nb" gives two lines and "a\n" gives one, as in GzLines.
        if (at_ >= text_.size()) return false;
        const std::size_t nl = text_.find('\n', at_);
        const std::size_t end = nl == std::string_view::npos ? text_.size() : nl;
        line = text_.substr(at_, end - at_);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at_ = end + 1;
        ++lineNo_;
        return true;
    }
    std::uint64_t lineNumber() const noexcept { return lineNo_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::uint64_t lineNo_ = 0;
};

// What a byte of a sequence line is: a base, a blank (not a base: aligners
// skip them), or neither. Bases are the IUPAC nucleotide codes in either case
// (lower case is soft-masked sequence) and X, with which RepeatMasker hides
// repeats; a letter of protein only (E, F, I, L, P, Q...), a gap ('-', '.') or
// a stop ('*') says the file is no genome.
enum : unsigned char { kBase = 0, kBlank = 1, kBad = 2 };

constexpr std::array<unsigned char, 256> makeClasses(bool digitsAreBlanks) {
    std::array<unsigned char, 256> t{};
    // kBase is 0, the value the array starts with, so without this loop every unlisted byte would
    // pass as a base. Bytes from 0x80 up stay kBad.
    for (auto& c : t) c = kBad;
    for (char c : std::string_view("ACGTURYSWKMBDHVNX")) {
        // The cast matters where char is signed: a negative index would fall outside the table.
        t[static_cast<unsigned char>(c)] = kBase;
        t[static_cast<unsigned char>(c - 'A' + 'a')] = kBase;
    }
    for (char c : std::string_view(" \t\r\v\f")) t[static_cast<unsigned char>(c)] = kBlank;
    if (digitsAreBlanks)
        for (char c = '0'; c <= '9'; ++c) t[static_cast<unsigned char>(c)] = kBlank;
    return t;
}
constexpr auto kSequenceBytes = makeClasses(false);
constexpr auto kGenBankBytes = makeClasses(true);  // ORIGIN lines number their bases

// Blanks: not bases, and they end a record's name.
bool blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool blankLine(std::string_view s) noexcept {
    for (char c : s)
        if (!blank(c)) return false;
    return true;
}

std::string number(std::int64_t v) {
    char buf[kMaxDecimalLen];
    return std::string(buf, static_cast<std::size_t>(formatDecimal(v, buf)));
}

// A byte as a message shows it: printable ASCII as itself, others as \xNN.
std::string showByte(unsigned char c) {
    // The range starts after the space, so a blank shows up as \x20 and not as an empty pair of
    // quotes; byte 0xC3 becomes \xC3.
    if (c >= 0x21 && c < 0x7f) return std::string(1, static_cast<char>(c));
    constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
}

// The first whitespace-separated word of s.
std::string_view firstWord(std::string_view s) noexcept {
    std::size_t b = 0;
    while (b < s.size() && blank(s[b])) ++b;
    std::size_t e = b;
    while (e < s.size() && !blank(s[e])) ++e;
    return s.substr(b, e - b);
}

// The four formats, line by line. Every rule about what a genome file may hold
// is here.
class Parser {
public:
    Parser(GenomeNeeds needs, const GenomeRecordSink& sink, GenomeProblem& problem)
        : needs_(needs), sink_(sink), problem_(problem) {}

    GenomeFormat format() const noexcept { return format_; }

    // One line (without its line end). False stops the reading: a fault, or
    // the sink asked to stop.
    bool line(std::string_view s, std::uint64_t no) {
        // Blank lines before the first record are skipped here for all formats. The line that
        // settles the format is also the first line of data, so it goes on into the switch below.
        if (!started_) {
            if (blankLine(s)) return true;
            if (!detect(s, no)) return false;
            started_ = true;
        }
        switch (format_) {
        case GenomeFormat::Fasta: return fastaLine(s, no);
        case GenomeFormat::Fastq: return fastqLine(s, no);
        case GenomeFormat::GenBank: return genBankLine(s, no);
        case GenomeFormat::Index: return indexLine(s, no);
        }
        return false;
    }

    // The end of the file, after line lastLine.
    bool finish(std::uint64_t lastLine) {
        if (!started_) return fileFault("empty file (no sequence records)");
        switch (format_) {
        case GenomeFormat::Fasta:
            // A FASTA record is closed by the next header, and the last one has none: it is
            // checked and passed to the sink here. The sink can therefore still stop the reading,
            // or a fault still turn up, after the last line.
            if (open_) return endRecord();
            break;
        case GenomeFormat::Fastq:
            if (open_)
                return lineFault(lastLine, "the file ends inside record '" + record_.name + "' (started at line " +
                                               number(static_cast<std::int64_t>(record_.line)) +
                                               "): its quality values are missing or cut short");
            break;
        case GenomeFormat::GenBank:
            if (open_)
                return lineFault(lastLine, "the file ends inside record '" + record_.name + "' (started at line " +
                                               number(static_cast<std::int64_t>(record_.line)) +
                                               "): no closing '//'");
            break;
        case GenomeFormat::Index: break;
        }
        return true;
    }

private:
    bool lineFault(std::uint64_t no, std::string what) {
        problem_.kind = GenomeProblem::Kind::Line;
        problem_.line = no;
        problem_.what = std::move(what);
        return false;
    }
    bool fileFault(std::string what) {
        problem_.kind = GenomeProblem::Kind::File;
        problem_.what = std::move(what);
        return false;
    }

    // Tells the format from the first line that is not blank, so s[0] exists. The index comes last
    // because it has no mark of its own, just a name and a number in tab-separated columns. A
    // negative length gets through here and is refused by indexLine.
    bool detect(std::string_view s, std::uint64_t no) {
        if (s[0] == '>') {
            format_ = GenomeFormat::Fasta;
        } else if (s[0] == '@') {
            format_ = GenomeFormat::Fastq;
        } else if (s.starts_with("LOCUS")) {
            format_ = GenomeFormat::GenBank;
        } else {
            std::string_view f[3];
            std::int64_t v = 0;
            if (splitTabs(s, f, 3) < 2 || !readDecimal(f[1], v))
                return lineFault(no,
                                 "not a genome file: neither FASTA ('>'), FASTQ ('@'), GenBank ('LOCUS') nor a "
                                 "FASTA index (a record name, a tab and its length)");
            format_ = GenomeFormat::Index;
            // Refused before a single record reaches the sink, since no later line could supply
            // the bases.
            if (needs_ == GenomeNeeds::Sequences)
                return fileFault(
                    "a FASTA index holds the records' names and lengths, not their sequences: give the FASTA file");
        }
        return true;
    }

    // A new record whose header is at line no. Names are checked at once, so a
    // repeated name is reported before its sequence is read.
    bool beginRecord(std::string_view name, std::uint64_t no) {
        // emplace leaves an existing entry as it is, so on a repeated name it->second is still the
        // line of the first header.
        auto [it, fresh] = names_.emplace(std::string(name), no);
        if (!fresh)
            return lineFault(no, "record name '" + std::string(name) + "' given twice (first at line " +
                                     number(static_cast<std::int64_t>(it->second)) + ")");
        record_.name.assign(name);
        record_.line = no;
        record_.length = 0;
        sequence_.clear();
        open_ = true;
        return true;
    }

    // Closes the record: checks it, gives it its place in the genome and calls the sink. record_
    // and sequence_ are reused for the next record, so the sink must copy whatever it wants to
    // keep.
    bool endRecord() {
        open_ = false;
        if (record_.length == 0) return lineFault(record_.line, "record '" + record_.name + "' has no sequence");
        // Compared by subtraction so that the sum cannot overflow. total_ never exceeds
        // kMaxGenomeLength, so the right side is never negative.
        if (record_.length > kMaxGenomeLength - total_)
            return lineFault(record_.line, "the records add up to more than " + number(kMaxGenomeLength) + " bp");
        // The number of bp before this record: records of 500 and 300 bp get the offsets 0 and
        // 500, and total_ ends at 800.
        record_.offset = total_;
        total_ += record_.length;
        ++records_;
        if (!sink_(record_, sequence_)) {
            // A stop asked for by the sink is no fault. The problem is left at Kind::None, which
            // is how a caller tells it from an error.
            problem_ = GenomeProblem();
            return false;
        }
        return true;
    }

    // Bases of a sequence line: counted, checked and, when wanted, kept.
    bool bases(std::string_view s, std::uint64_t no, const std::array<unsigned char, 256>& classes) {
        std::size_t n = 0;
        bool blanks = false;
        for (char ch : s) {
            const unsigned char c = classes[static_cast<unsigned char>(ch)];
            if (c == kBase) {
                ++n;
            } else if (c == kBlank) {
                blanks = true;
            } else {
                return lineFault(no, "'" + showByte(static_cast<unsigned char>(ch)) + "' in record '" + record_.name +
                                         "' is not a nucleotide (A, C, G, T, U, N or another IUPAC code, either case)");
            }
        }
        record_.length += static_cast<std::int64_t>(n);
        if (needs_ == GenomeNeeds::Sequences) {
            // A line without blanks is appended in one go; the slower loop runs just for lines
            // that hold some. "ACG TA" adds 5 to the length and "ACGTA" to the sequence, so the
            // two stay in step.
            if (!blanks) {
                sequence_.append(s);
            } else {
                for (char ch : s)
                    if (classes[static_cast<unsigned char>(ch)] == kBase) sequence_ += ch;
            }
        }
        return true;
    }

    bool fastaLine(std::string_view s, std::uint64_t no) {
        if (s.empty()) return true;
        if (s[0] != '>') return bases(s, no, kSequenceBytes);
        // The record before must be closed first, because beginRecord overwrites record_ and
        // clears sequence_.
        if (open_ && !endRecord()) return false;
        // The name has to follow '>' directly and ends at the first blank: ">chr1 some text" gives
        // "chr1", while "> chr1" is refused.
        const std::string_view name = s.size() > 1 && !blank(s[1]) ? firstWord(s.substr(1)) : "";
        if (name.empty()) return lineFault(no, "a record header without a name (a blank or nothing after '>')");
        return beginRecord(name, no);
    }

    // Four parts a record: '@' and the name, sequence lines, '+', quality
    // lines holding as many values as there are bases.
    bool fastqLine(std::string_view s, std::uint64_t no) {
        if (s.empty()) return true;
        switch (fastqPart_) {
        case FastqPart::Header: {
            if (s[0] != '@') return lineFault(no, "expected a FASTQ record header ('@' and a name)");
            const std::string_view name = s.size() > 1 && !blank(s[1]) ? firstWord(s.substr(1)) : "";
            if (name.empty()) return lineFault(no, "a record header without a name (a blank or nothing after '@')");
            fastqPart_ = FastqPart::Sequence;
            return beginRecord(name, no);
        }
        case FastqPart::Sequence:
            // '@' is no nucleotide code, so at the start of a sequence line it can be reported as
            // a missing '+' line instead of a bad base.
            if (s[0] == '@')
                return lineFault(no, "record '" + record_.name + "' has no '+' line before the next record");
            if (s[0] != '+') return bases(s, no, kSequenceBytes);
            // Checked before the quality part starts: with no bases the first quality value would
            // be one too many, and the message would name the wrong cause.
            if (record_.length == 0) return lineFault(record_.line, "record '" + record_.name + "' has no sequence");
            fastqPart_ = FastqPart::Quality;
            qualities_ = 0;
            return true;
        case FastqPart::Quality:
            // The end of the qualities is found by counting, not by looking for '@', which is
            // itself a valid quality character. For 150 bases, quality lines of 100 and 50 values
            // end the record after the second; one value more on that line is a fault.
            qualities_ += static_cast<std::int64_t>(s.size());
            if (qualities_ > record_.length)
                return lineFault(no, "record '" + record_.name + "' has more quality values than bases");
            if (qualities_ < record_.length) return true;
            fastqPart_ = FastqPart::Header;
            return endRecord();
        }
        return false;
    }

    bool genBankLine(std::string_view s, std::uint64_t no) {
        if (!open_) {
            if (blankLine(s)) return true;
            if (!s.starts_with("LOCUS")) return lineFault(no, "text outside a GenBank record (expected LOCUS)");
            const std::string_view name = firstWord(s.substr(5));
            if (name.empty() || s.size() == 5 || (s[5] != ' ' && s[5] != '\t'))
                return lineFault(no, "a LOCUS line without a record name");
            // Cleared for each record; otherwise the annotation lines of the next one would be
            // read as bases.
            inOrigin_ = false;
            return beginRecord(name, no);
        }
        if (s.starts_with("//")) return endRecord();
        // Tested before the bases are read, so a missing '//' is reported as such and not as a bad
        // letter in the sequence.
        if (s.starts_with("LOCUS"))
            return lineFault(no, "LOCUS before the '//' that ends record '" + record_.name + "'");
        // Numbers and blanks are skipped, so "1 gatcctccat atacaacggt" counts 20 bases. Lines
        // between LOCUS and ORIGIN are passed over, and a record that has no ORIGIN ends with
        // length 0, which endRecord refuses.
        if (inOrigin_) return bases(s, no, kGenBankBytes);
        if (s.starts_with("ORIGIN")) inOrigin_ = true;
        return true;
    }

    bool indexLine(std::string_view s, std::uint64_t no) {
        if (blankLine(s)) return true;
        std::string_view f[3];
        std::int64_t length = 0;
        if (splitTabs(s, f, 3) < 2 || f[0].empty() || !readDecimal(f[1], length) || length < 0)
            return lineFault(no, "not a FASTA index line (a record name, a tab and its length in bp)");
        // One line is a whole record, opened and closed at once, so index entries get the same
        // checks for repeated names, zero lengths and the total as records with bases. The sink
        // receives an empty sequence.
        if (!beginRecord(f[0], no)) return false;
        record_.length = length;
        return endRecord();
    }

    enum class FastqPart { Header, Sequence, Quality };

    GenomeNeeds needs_;
    // Held by reference, like problem_: both must outlive the parser.
    const GenomeRecordSink& sink_;
    GenomeProblem& problem_;
    GenomeFormat format_ = GenomeFormat::Fasta;
    bool started_ = false, open_ = false, inOrigin_ = false;
    FastqPart fastqPart_ = FastqPart::Header;
    std::int64_t qualities_ = 0;
    GenomeRecord record_;
    std::string sequence_;
    std::unordered_map<std::string, std::uint64_t> names_;  // name -> line of its header
    std::int64_t total_ = 0;
    std::size_t records_ = 0;
};

}  // namespace

bool streamGenome(const char* path, GenomeNeeds needs, const GenomeRecordSink& sink, GenomeProblem& problem,
                  GenomeFormat* format) {
    problem = GenomeProblem();
    // Cleared so that an old error is not taken for the cause when openInput fails without setting
    // errno; EISDIR then stands in below.
    errno = 0;
    const int fd = openInput(path);
    if (fd < 0) {
        problem.kind = GenomeProblem::Kind::Open;
        problem.openErrno = errno ? errno : EISDIR;
        return false;
    }
    // On success the descriptor belongs to gz, and gzclose closes it. On failure it is still ours
    // and has to be closed by hand.
    const gzFile gz = gzdopen(fd, "rb");
    if (!gz) {
        ::close(fd);
        problem.kind = GenomeProblem::Kind::Open;
        problem.openErrno = ENOMEM;
        return false;
    }
    // zlib accepts a new buffer size only before the first read.
    gzbuffer(gz, 1u << 17);
    bool ok = true;
    {
        Parser parser(needs, sink, problem);
        GzLines lines(gz);
        std::string_view line;
        while (ok && lines.next(line)) ok = parser.line(line, lines.lineNumber());
        // A broken stream is the fault, even when the text read so far looks
        // wrong too (a cut record, say).
        if (lines.failed()) {
            problem = GenomeProblem();
            problem.kind = GenomeProblem::Kind::Read;
            problem.what = lines.reason();
            ok = false;
        }
        // Skipped after a fault or a stop, so that the first cause is not overwritten by a
        // complaint about an unfinished record.
        if (ok) ok = parser.finish(lines.lineNumber());
        // Set on failure too; it is Fasta when no format was recognised.
        if (format) *format = parser.format();
    }
    gzclose(gz);
    return ok;
}

namespace {
// The returned sink refers to g, so g must outlive it. When sequences are wanted, sequences[i]
// belongs to records[i]; otherwise g.sequences stays empty.
GenomeRecordSink collector(Genome& g, GenomeNeeds needs) {
    return [&g, needs](const GenomeRecord& r, std::string_view seq) {
        g.records.push_back(r);
        if (needs == GenomeNeeds::Sequences) g.sequences.emplace_back(seq);
        g.length += r.length;
        return true;
    };
}
}  // namespace

// Does for bytes in memory what readGenome does for a file, but without decompression. name goes
// into g.path as it is and is not opened.
bool readGenomeText(std::string_view text, std::string_view name, GenomeNeeds needs, Genome& g,
                    GenomeProblem& problem) {
    g = Genome();
    g.path = name;
    problem = GenomeProblem();
    const GenomeRecordSink sink = collector(g, needs);
    bool ok = true;
    {
        Parser parser(needs, sink, problem);
        TextLines lines(text);
        std::string_view line;
        while (ok && lines.next(line)) ok = parser.line(line, lines.lineNumber());
        if (ok) ok = parser.finish(lines.lineNumber());
        g.format = parser.format();
    }
    // Records collected before the fault are dropped, so a caller does not see half a genome; path
    // and format remain.
    if (!ok) {
        g.records.clear();
        g.sequences.clear();
        g.length = 0;
    }
    return ok;
}

bool readGenome(const char* path, GenomeNeeds needs, Genome& g, GenomeProblem& problem) {
    g = Genome();
    g.path = path;
    const bool ok = streamGenome(path, needs, collector(g, needs), problem, &g.format);
    if (!ok) {
        g.records.clear();
        g.sequences.clear();
        g.length = 0;
    }
    return ok;
}

}  // namespace spine

namespace spine {

// Cuts the directories first, so that a dot in one of their names is not taken for an extension,
// then ".gz", then one more extension: "data/ecoli.fa.gz" gives "ecoli" and "a.b.fna" gives "a.b".
std::string genomeFileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (base.size() > 3 && base.ends_with(".gz")) base.remove_suffix(3);
    const std::size_t dot = base.rfind('.');
    // A dot in first place is part of the name, so ".fa" stays ".fa" instead of becoming empty.
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    return std::string(base);
}

}  // namespace spine
