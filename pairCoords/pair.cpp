#include "pair.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "bigalloc.hpp"
#include "decimal.hpp"
#include "homblock.hpp"
#include "report.hpp"
#include "text.hpp"

namespace spine::pair {

namespace {

// One homologous block as read: the genome-1 and genome-2 interval, each with
// start <= end, and its orientation.
struct Parsed {
    std::int64_t st1, en1, st2, en2;
    bool reverse;
};

// Blocks are stored in one of two layouts. At 10^7 blocks the largest cost of
// the run is fresh memory (the kernel clears every page), so the usual layout
// keeps each end as its distance from the start, which fits 32 bits for any real
// genome: 32 bytes a block. Anything else takes the wide layout, 48 bytes with
// no limits. Both carry:
//   row     the reading index: among blocks that share a start, the one read
//           last supplies what is found through that start;
//   ordRev  top bit: reverse block; once genome 2 is numbered, the other bits
//           hold the genome-2 ordinal.
// Blocks sharing a genome-2 start take the genome-2 end of one of them with
// takeEnd2(), which may copy the distance instead, as the starts are equal.
struct CompactBlock {
    std::int64_t st1, st2;
    std::uint32_t len1, len2;
    std::uint32_t row, ordRev;

    static constexpr std::uint32_t kReverseBit = std::uint32_t{1} << 31;
    static constexpr std::size_t kMaxBlocks = kReverseBit - 1;  // ordinals stay below the flag

    static bool fits(const Parsed& p) noexcept {
        constexpr std::uint64_t kMaxLen = std::numeric_limits<std::uint32_t>::max();
        return static_cast<std::uint64_t>(wrapSub(p.en1, p.st1)) <= kMaxLen &&
               static_cast<std::uint64_t>(wrapSub(p.en2, p.st2)) <= kMaxLen;
    }
    static CompactBlock make(const Parsed& p, std::size_t row) noexcept {
        return {p.st1,
                p.st2,
                static_cast<std::uint32_t>(wrapSub(p.en1, p.st1)),
                static_cast<std::uint32_t>(wrapSub(p.en2, p.st2)),
                static_cast<std::uint32_t>(row),
                p.reverse ? kReverseBit : 0u};
    }
    std::int64_t start1() const noexcept { return st1; }
    std::int64_t end1() const noexcept { return wrapAdd(st1, len1); }
    std::int64_t start2() const noexcept { return st2; }
    std::int64_t end2() const noexcept { return wrapAdd(st2, len2); }
    void takeEnd2(const CompactBlock& o) noexcept { len2 = o.len2; }
};

struct WideBlock {
    std::int64_t st1, en1, st2, en2;
    std::uint64_t row, ordRev;

    static constexpr std::uint64_t kReverseBit = std::uint64_t{1} << 63;

    static WideBlock make(const Parsed& p, std::size_t row) noexcept {
        return {p.st1, p.en1, p.st2, p.en2, row, p.reverse ? kReverseBit : 0u};
    }
    static WideBlock from(const CompactBlock& b) noexcept {
        return {b.start1(), b.end1(), b.start2(), b.end2(), b.row, b.ordRev ? kReverseBit : 0u};
    }
    std::int64_t start1() const noexcept { return st1; }
    std::int64_t end1() const noexcept { return en1; }
    std::int64_t start2() const noexcept { return st2; }
    std::int64_t end2() const noexcept { return en2; }
    void takeEnd2(const WideBlock& o) noexcept { en2 = o.en2; }
};

// A start coordinate as its offset from the smallest start of its genome: it
// orders like the coordinate, and its high bits are zero for real genomes.
std::uint64_t offsetFrom(std::int64_t v, std::int64_t min) noexcept {
    return static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(min);
}

constexpr unsigned kDigitBits = 11;

// In-place MSD radix sort ("American flag" sort) by key(element), kDigitBits a
// level from bit `shift` down. In place, because a second copy of all blocks
// would cost as much memory again; not stable, which is why blocks carry their
// reading index. Small ranges are left to std::sort.
template <class T, class Key>
void radixSort(T* a, std::size_t n, unsigned shift, const Key& key) {
    constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
    constexpr std::uint64_t kDigit = kBuckets - 1;
    constexpr std::size_t kSmall = 256;
    constexpr std::size_t kAhead = 256 / sizeof(T);
    std::size_t count[kBuckets], next[kBuckets], end[kBuckets];
    for (;;) {
        if (n < kSmall) {
            std::sort(a, a + n, [&key](const T& x, const T& y) { return key(x) < key(y); });
            return;
        }
        auto digit = [&key, shift](const T& v) { return static_cast<std::size_t>((key(v) >> shift) & kDigit); };
        std::fill(count, count + kBuckets, std::size_t{0});
        for (std::size_t i = 0; i < n; ++i) ++count[digit(a[i])];
        if (count[digit(a[0])] == n) {  // all share this digit: nothing to move
            if (shift == 0) return;
            shift -= kDigitBits;
            continue;
        }
        std::size_t sum = 0;
        for (std::size_t d = 0; d < kBuckets; ++d) {
            next[d] = sum;
            sum += count[d];
            end[d] = sum;
        }
        // Each element is carried round the cycle of displaced elements until it
        // lands in its own bucket.
        for (std::size_t d = 0; d < kBuckets; ++d) {
            while (next[d] < end[d]) {
                T v = a[next[d]];
                std::size_t vd = digit(v);
                while (vd != d) {
                    // Each bucket fills front to back: ask for its next lines
                    // early, since the digit chain leaves nothing else to overlap.
                    __builtin_prefetch(a + std::min(next[vd] + kAhead, n - 1), 1);
                    std::swap(v, a[next[vd]++]);
                    vd = digit(v);
                }
                a[next[d]++] = v;
            }
        }
        if (shift == 0) return;
        std::size_t from = 0;
        for (std::size_t d = 0; d < kBuckets; ++d) {
            if (count[d] > 1) radixSort(a + from, count[d], shift - kDigitBits, key);
            from += count[d];
        }
        return;
    }
}

// Sorts by key(element), starting at the highest digit that any key uses. Input
// that is already in order (backbone files often come sorted along one genome)
// costs one pass.
template <class T, class Key>
void sortBy(T* a, std::size_t n, const Key& key) {
    std::uint64_t top = 0;
    bool sorted = true;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t k = key(a[i]);
        top |= k;
        if (i > 0 && k < key(a[i - 1])) sorted = false;
    }
    if (sorted) return;
    const unsigned bits = 64u - static_cast<unsigned>(__builtin_clzll(top));
    radixSort(a, n, (bits - 1) / kDigitBits * kDigitBits, key);
}

// End (exclusive) of the run of blocks with the same start(block) that begins at
// a[from], and the block of the run that was read last.
template <class B, class Start>
std::pair<std::size_t, const B*> runAt(const B* a, std::size_t from, std::size_t n, const Start& start) noexcept {
    const std::int64_t v = start(a[from]);
    const B* last = &a[from];
    std::size_t i = from + 1;
    for (; i < n && start(a[i]) == v; ++i)
        if (a[i].row > last->row) last = &a[i];
    return {i, last};
}

// 1, 2, 3 ... as text, one step at a time: cheaper than formatting each number.
class DecimalCounter {
public:
    std::string_view next() noexcept {
        std::size_t i = kWidth;
        while (i > start_ && digits_[i - 1] == '9') digits_[--i] = '0';
        if (i == start_) {
            digits_[--start_] = '1';
        } else {
            ++digits_[i - 1];
        }
        return std::string_view(digits_ + start_, kWidth - start_);
    }

private:
    static constexpr std::size_t kWidth = 24;  // beyond any count of rows
    char digits_[kWidth] = {};
    std::size_t start_ = kWidth;
};

// Writes v in decimal at p (room for kMaxDecimalLen bytes); returns the end.
char* decimalAt(char* p, std::int64_t v) noexcept { return p + formatDecimal(v, p); }

// What reading found out besides the blocks themselves.
struct Extent {
    std::int64_t min1, min2;  // smallest starts
    std::int64_t anchor;      // genome-2 start of the block at genome-1 ordinal 1
};

// Numbers the blocks along both genomes and writes the HomBlk rows. Stops early
// once out has failed.
template <class B>
void writeHomBlk(B* a, std::size_t n, const Extent& ext, Output& out) {
    if (n == 0) return;
    using Index = decltype(B::row);
    const auto start1 = [](const B& b) { return b.start1(); };
    const auto start2 = [](const B& b) { return b.start2(); };

    // Genome-2 order. Numbering begins at the anchor, runs up to the end of
    // genome 2 and goes on from its beginning: with `below` starts lying before
    // the anchor, the start at sorted position k (1-based) gets k - below if it
    // is not before the anchor, and n - below + k if it is. A start shared by
    // several blocks keeps its last position, and every block sharing it takes
    // the genome-2 end and orientation of the one read last.
    const std::int64_t anchor = ext.anchor;
    sortBy(a, n, [&ext](const B& b) { return offsetFrom(b.start2(), ext.min2); });
    const std::size_t below =
        static_cast<std::size_t>(std::partition_point(a, a + n, [anchor](const B& b) { return b.start2() < anchor; }) - a);
    for (std::size_t from = 0; from < n;) {
        const auto [end, last] = runAt(a, from, n, start2);
        const B shared = *last;
        const std::size_t ord = from >= below ? end - below : n - below + end;
        const Index ordRev = static_cast<Index>(ord) | (shared.ordRev & B::kReverseBit);
        for (std::size_t i = from; i < end; ++i) {
            a[i].takeEnd2(shared);
            a[i].ordRev = ordRev;
        }
        from = end;
    }

    // Genome-1 order. Blocks sharing a genome-1 start each get an ordinal of
    // their own but all print the values of the one read last. Rows are put
    // together in two pieces around the ordinal, which counts up as text.
    char head[2 * kMaxDecimalLen + 16];
    char rest[3 * kMaxDecimalLen + 32];
    DecimalCounter ordinal1;
    sortBy(a, n, [&ext](const B& b) { return offsetFrom(b.start1(), ext.min1); });
    for (std::size_t from = 0; from < n;) {
        const auto [end, last] = runAt(a, from, n, start1);
        const B& b = *last;
        const bool reverse = (b.ordRev & B::kReverseBit) != 0;
        // Everything but the genome-1 ordinal is the same for the whole run.
        char* p = rest;
        *p++ = '\t';
        if (reverse) *p++ = '-';
        p = decimalAt(p, b.start2());
        *p++ = '\t';
        if (reverse) *p++ = '-';
        p = decimalAt(p, b.end2());
        *p++ = '\t';
        p = std::copy(kGenome2Prefix.begin(), kGenome2Prefix.end(), p);
        p = decimalAt(p, static_cast<std::int64_t>(b.ordRev & ~B::kReverseBit));
        *p++ = '\n';
        const std::string_view tail(rest, static_cast<std::size_t>(p - rest));
        p = decimalAt(head, b.start1());
        *p++ = '\t';
        p = decimalAt(p, b.end1());
        *p++ = '\t';
        p = std::copy(kGenome1Prefix.begin(), kGenome1Prefix.end(), p);
        const std::string_view lead(head, static_cast<std::size_t>(p - head));
        for (std::size_t i = from; i < end; ++i) {
            out.put(lead);
            out.put(ordinal1.next());
            out.put(tail);
            if (out.failed()) return;
        }
        from = end;
    }
}

// The usual row, "L1<tab>R1<tab>[-]L2<tab>[-]R2[<tab>...]" with plain digits,
// read in one pass; the result is what the general path gives for it. False
// leaves the row to the general path. Tens of millions of rows pass through here.
bool readPlainRow(std::string_view line, Parsed& b) noexcept {
    const char* p = line.data();
    const char* const end = p + line.size();
    // Digits, then a tab that more fields follow.
    const auto field = [&p, end](std::int64_t& v) {
        p = readPlainDigits(p, end, v);
        if (!p || p == end || *p != '\t') return false;
        ++p;
        return true;
    };
    if (!field(b.st1) || !field(b.en1)) return false;
    b.reverse = p != end && *p == '-';
    if (b.reverse) ++p;
    if (!field(b.st2)) return false;
    const bool minus3 = p != end && *p == '-';
    if (minus3) ++p;
    p = readPlainDigits(p, end, b.en2);
    if (!p || (p != end && *p != '\t')) return false;
    if (minus3 && !b.reverse) b.en2 = -b.en2;  // a "-" in column 3 alone is a sign
    return true;
}

}  // namespace

int convert(LineReader& in, std::string_view path, Output& out, Output& err) {
    BigArray<CompactBlock> compact;
    BigArray<WideBlock> wide;
    bool isWide = false;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The anchor is the genome-2 start of the last-read block with the smallest
    // genome-1 start.
    Extent ext{kMax, kMax, 0};
    std::size_t rows = 0;
    std::string scratch;
    std::string_view line;
    std::string_view fields[4];
    LineReader::Status st;
    while ((st = in.next(line)) == LineReader::Status::Line) {
        Parsed b;
        if (!readPlainRow(line, b)) {
            const std::size_t got = splitTabs(line, fields, 4);
            if (got < 4) {
                // Nothing has been written yet, and a HomBlk file numbered
                // without this block would be wrong throughout: write nothing.
                reportTooFewFields(err, kProgram, path, in.lineNumber(), 4, got);
                return 1;
            }
            b.st1 = parseDecimal(fields[0]);
            b.en1 = parseDecimal(fields[1]);
            // Mauve marks a block reverse-complemented in genome 2 by negating
            // its genome-2 ends. Only column 2 decides; the positions are the
            // numbers without their signs.
            b.reverse = containsChar(fields[2], '-');
            if (b.reverse) {
                b.st2 = parseDecimal(removeAll(fields[2], "-", scratch));
                b.en2 = parseDecimal(removeAll(fields[3], "-", scratch));
            } else {
                b.st2 = parseDecimal(fields[2]);
                b.en2 = parseDecimal(fields[3]);
            }
        }
        if (b.st1 > b.en1) std::swap(b.st1, b.en1);
        if (b.st2 > b.en2) std::swap(b.st2, b.en2);
        if (b.st1 <= ext.min1) {
            ext.min1 = b.st1;
            ext.anchor = b.st2;
        }
        ext.min2 = std::min(ext.min2, b.st2);
        if (!isWide && (!CompactBlock::fits(b) || rows == CompactBlock::kMaxBlocks)) {
            for (std::size_t i = 0; i < compact.size(); ++i) wide.push_back(WideBlock::from(compact[i]));
            compact.release();
            isWide = true;
        }
        if (isWide) {
            wide.push_back(WideBlock::make(b, rows));
        } else {
            compact.push_back(CompactBlock::make(b, rows));
        }
        ++rows;
    }
    if (st == LineReader::Status::Error) {
        // The numbering depends on every block; a partial file gives no output.
        reportReadError(err, kProgram, path, in.error());
        return 1;
    }
    if (isWide) {
        writeHomBlk(wide.data(), wide.size(), ext, out);
    } else {
        writeHomBlk(compact.data(), compact.size(), ext, out);
    }
    return finishOutput(out, err, kProgram);
}

int run(std::span<const char* const> args, Output& out, Output& err) {
    if (args.empty()) return failWithMessage(out, err, kProgram, {kUsage});
    const std::string_view path(args[0]);
    int fd = openInput(args[0]);
    if (fd < 0) return failToOpen(out, err, kProgram, "Error happened in opening the file ", path, kUsage);
    LineReader in(fd);
    return convert(in, path, out, err);
}

}  // namespace spine::pair
