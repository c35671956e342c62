/*
 * Checks the shared helpers that read and write numbers, split text, read lines, buffer output,
 * intern strings and hold large arrays. The parsing and text tests run tables of inputs against
 * expected results, while the container tests build up contents and read them back. Each test
 * makes its own data, and apart from the two int64 bounds and the readLines helper nothing is
 * shared, so they can run in any order. Read and write errors are provoked with the Linux special
 * files /proc/self/mem and /dev/full, which the tests need to be present.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "bigalloc.hpp"
#include "decimal.hpp"
#include "intern.hpp"
#include "lines.hpp"
#include "output.hpp"
#include "text.hpp"

using namespace spine;

namespace {
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
}  // namespace

// Malformed text gives 0, while a well-formed number beyond int64 is clamped to the nearer bound.
// A bad byte outranks overflow: the long run of nines gives kMax, but the same kind of run ending
// in x gives 0.
TEST(Decimal, ParsesStrictlyAndSaturates) {
    // The input is a view with its own length, so the "1\0" case really holds two bytes and the
    // NUL counts as a bad character.
    struct Case { std::string_view in; std::int64_t want; };
    const Case cases[] = {
        {"0", 0}, {"42", 42}, {"+7", 7}, {"-106", -106}, {"-0", 0}, {"007", 7},
        {"", 0}, {"+", 0}, {"-", 0}, {" 5", 0}, {"5 ", 0}, {"1e3", 0}, {"1-", 0}, {"--1", 0},
        {"12x", 0}, {"seq0_leftend", 0}, {"0x10", 0}, {std::string_view("1\0", 2), 0},
        {"9223372036854775807", kMax}, {"9223372036854775808", kMax}, {"99999999999999999999999", kMax},
        {"-9223372036854775808", kMin}, {"-9223372036854775809", kMin}, {"-99999999999999999999999", kMin},
        {"+9223372036854775807", kMax}, {"00000000000000000000000000012", 12},
        {"99999999999999999999999x", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parseDecimal(c.in), c.want) << "input '" << c.in << "'";
}

// Whole numbers are read eight digits at a time: lengths around 8 and 16, a
// bad byte in either part, and the bounds.
TEST(Decimal, WholeNumbers) {
    struct Case { std::string_view text; bool ok; std::int64_t value; };
    // The colon and the slash are the ASCII neighbours of 9 and 0, so they catch a digit test that
    // is off by one at either end. The \xff literal is split in two because a hex escape would
    // otherwise swallow the digits after it.
    const Case cases[] = {
        {"0", true, 0}, {"7", true, 7}, {"-7", true, -7}, {"+7", true, 7},
        {"1234567", true, 1234567}, {"12345678", true, 12345678}, {"123456789", true, 123456789},
        {"-0012345678", true, -12345678}, {"1234567890123456", true, 1234567890123456},
        {"12345678901234567", true, 12345678901234567}, {"999999999999999999", true, 999999999999999999},
        {"9223372036854775807", true, INT64_MAX}, {"9223372036854775808", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN}, {"-99999999999999999999", true, INT64_MIN},
        {"", false, 0}, {"-", false, 0}, {"+", false, 0}, {" 1", false, 0}, {"1 ", false, 0},
        {"1234567a", false, 0}, {"a1234567", false, 0}, {"1234:678", false, 0}, {"1234/678", false, 0},
        {"12345678x", false, 0}, {"1234567812345678/", false, 0}, {"\xff" "2345678", false, 0}, {"1e6", false, 0},
        {"--1", false, 0}, {"1.0", false, 0},
    };
    for (const Case& c : cases) {
        // No case expects -42, so finding it afterwards proves that a failed parse left the output
        // untouched.
        std::int64_t v = -42;
        EXPECT_EQ(parseWholeNumber(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -42) << c.text;
        if (c.ok) {
            // Wherever the text is a valid number, both parsers must agree, clamped values
            // included.
            EXPECT_EQ(v, parseDecimal(c.text)) << c.text;
        }
    }
}

TEST(Decimal, FormatsPlain) {
    // The view below is built from the returned length, so no terminator is needed. The kMin case
    // is the longest int64 text, 19 digits and a sign.
    char buf[kMaxDecimalLen];
    const std::pair<std::int64_t, std::string_view> cases[] = {
        {0, "0"}, {7, "7"}, {-106, "-106"}, {kMax, "9223372036854775807"}, {kMin, "-9223372036854775808"}};
    for (auto [v, want] : cases) EXPECT_EQ(std::string_view(buf, static_cast<std::size_t>(formatDecimal(v, buf))), want);
}

TEST(Decimal, WrappingArithmetic) {
    EXPECT_EQ(wrapAdd(kMax, 1), kMin);
    EXPECT_EQ(wrapSub(kMin, 1), kMax);
    // The true difference is -(2^64 - 1), which is 1 modulo 2^64.
    EXPECT_EQ(wrapSub(kMin, kMax), 1);
    // The positive counterpart of kMin does not fit in int64, so negation wraps back to kMin
    // itself.
    EXPECT_EQ(wrapNeg(kMin), kMin);
    EXPECT_EQ(wrapNeg(5), -5);
}

TEST(Text, RemoveAllIsOnePassNonOverlapping) {
    std::string scratch;
    // In the second case, cutting the inner match joins the leading "2_" to "HomBlock_5". That
    // spells the pattern anew, and it must stay because the result is not scanned again.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"2_HomBlock_5", "5"},
        {"2_2_HomBlock_HomBlock_5", "2_HomBlock_5"},
        {"2_HomBlock_2_HomBlock_", ""},
        {"17", "17"},
        {"x2_HomBlock_y2_HomBlock_", "xy"},
        {"2_HomBlock", "2_HomBlock"},
        {"", ""},
    };
    for (auto [in, want] : cases) EXPECT_EQ(removeAll(in, "2_HomBlock_", scratch), want) << in;
}

TEST(Text, SplitTabs) {
    std::string_view f[4];
    // The text has five fields but only four slots: splitting stops at the limit, and the last
    // slot ends at its own tab instead of taking the rest of the line.
    EXPECT_EQ(splitTabs("a\tb\t\tc\td", f, 4), 4u);
    EXPECT_EQ(f[2], "");
    EXPECT_EQ(f[3], "c");
    EXPECT_EQ(splitTabs("a\t", f, 4), 2u);
    EXPECT_EQ(f[1], "");
    EXPECT_EQ(splitTabs("abc", f, 4), 1u);
    // A trailing tab opens one more, empty field, so three tabs make four fields.
    EXPECT_EQ(countFields("a\t\tb\t"), 4u);
    EXPECT_EQ(countFields("x"), 1u);
}

namespace {
// All lines the reader returns from data, read with a small buffer so that lines
// cross buffer boundaries and make it grow.
std::vector<std::pair<std::string, std::uint64_t>> readLines(const std::string& data, std::size_t chunk) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    // Write in a child-free way: data is small enough for the pipe buffer.
    EXPECT_EQ(write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
    // The reader sees the end of the data only once the write end is closed; left open, the last
    // read would block forever.
    close(fds[1]);
    LineReader in(fds[0], chunk);
    // Lines are copied into strings because the result outlives the reader and its buffer.
    std::vector<std::pair<std::string, std::uint64_t>> got;
    std::string_view line;
    while (in.next(line) == LineReader::Status::Line) got.emplace_back(std::string(line), in.lineNumber());
    return got;
}
}  // namespace

TEST(LineInput, TrimsSkipsAndCountsPhysicalLines) {
    using L = std::vector<std::pair<std::string, std::uint64_t>>;
    struct Case { std::string in; L want; };
    const std::string nul("a\0b", 3);
    const Case cases[] = {
        {"", {}},
        {"\n\n\r\n\r\r\n", {}},
        {"a\nb", {{"a", 1}, {"b", 2}}},
        {"a\n\nb\n", {{"a", 1}, {"b", 3}}},
        {"a\r\nb\r\n", {{"a", 1}, {"b", 2}}},
        {"\r\ra\rb\r\r\n", {{"a\rb", 1}}},
        {" a \t\n", {{" a \t", 1}}},
        {"\t\t\n", {{"\t\t", 1}}},
        {nul + "\n\xff\xfe", {{nul, 1}, {"\xff\xfe", 2}}},
        {std::string(100, 'x') + "\n" + std::string(300, 'y'), {{std::string(100, 'x'), 1}, {std::string(300, 'y'), 2}}},
    };
    // With 4 bytes nearly every line crosses a buffer boundary, and the 300-byte one forces
    // growth; with 64 KiB each input fits in one buffer.
    for (std::size_t chunk : {std::size_t{4}, std::size_t{1} << 16}) {
        for (const auto& c : cases) EXPECT_EQ(readLines(c.in, chunk), c.want) << "chunk " << chunk;
    }
}

TEST(LineInput, MemorySourceMatchesFd) {
    const std::string data = "x\ty\r\n\n\rz";
    LineReader in{std::string_view(data)};
    std::string_view line;
    ASSERT_EQ(in.next(line), LineReader::Status::Line);
    EXPECT_EQ(line, "x\ty");
    ASSERT_EQ(in.next(line), LineReader::Status::Line);
    EXPECT_EQ(line, "z");
    EXPECT_EQ(in.lineNumber(), 3u);
    EXPECT_EQ(in.next(line), LineReader::Status::End);
}

TEST(LineInput, DirectoryCannotBeOpenedAndReadErrorsEnd) {
    EXPECT_EQ(openInput("/"), -1);
    EXPECT_EQ(openInput("/nonexistent/file"), -1);
    // /proc/self/mem opens as a regular file, but reading address 0 fails.
    int fd = openInput("/proc/self/mem");
    ASSERT_GE(fd, 0);
    LineReader in(fd);
    std::string_view line;
    EXPECT_EQ(in.next(line), LineReader::Status::Error);
    EXPECT_NE(in.error(), 0);
    EXPECT_EQ(in.next(line), LineReader::Status::Error);  // stays failed, no loop
}

TEST(OutputWriter, BuffersAndReportsFailure) {
    std::string sink;
    {
        Output out(&sink);
        out.put("a");
        out.put('\t');
        out.putInt(-5);
        out.put(std::string(100000, 'z'));
        EXPECT_TRUE(out.flush());
    }
    // The "a", the tab and the two characters of -5 make the 4 bytes before the long run.
    EXPECT_EQ(sink.size(), 4u + 100000u);
    int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    // /dev/full opens normally but fails every write with ENOSPC. The text is longer than the
    // 16-byte buffer, so the error may arise before flush(), which must report it all the same.
    Output full(fd, 16);
    full.put("more than sixteen bytes of text");
    EXPECT_FALSE(full.flush());
    EXPECT_EQ(full.error(), ENOSPC);
    close(fd);
}

TEST(Interner, DenseIdsInFirstSeenOrder) {
    TextInterner t;
    std::vector<std::string> keys;
    // 5003 is prime and does not divide 7919, so the 5000 keys are all distinct and come in
    // scattered order. The first is "0", which therefore gets id 0.
    for (int i = 0; i < 5000; ++i) keys.push_back(std::to_string(i * 7919 % 5003));
    for (const auto& k : keys) t.intern(k);
    // The empty string is a key like any other: not seen before, it takes the next id, 5000.
    const std::uint32_t empty = t.intern("");
    EXPECT_EQ(empty, t.size() - 1);
    EXPECT_EQ(t.find("0"), 0u);
    EXPECT_EQ(t.find("nope"), TextInterner::kNone);
    for (std::uint32_t id = 0; id < t.size(); ++id) EXPECT_EQ(t.find(t.text(id)), id);
}

TEST(BigArray, KeepsItsContentsAcrossEveryKindOfGrowth) {
    // From the heap to a mapping at 2 MiB, then remapped as it doubles; and the
    // same through reserve() and append().
    BigArray<std::uint32_t> a;
    // Three times the mapping threshold, so the array outgrows the heap and then has to grow again
    // as a mapping.
    const std::uint32_t n = 3 * (BigArray<std::uint32_t>::kBigBytes / sizeof(std::uint32_t));
    for (std::uint32_t i = 0; i < n; ++i) a.push_back(i * 7);
    ASSERT_EQ(a.size(), n);
    // The results are folded into one flag to avoid an assertion per element.
    bool same = true;
    for (std::uint32_t i = 0; i < n; ++i) same = same && a[i] == i * 7;
    EXPECT_TRUE(same);
    EXPECT_EQ(a.back(), (n - 1) * 7);

    BigArray<char> text;
    // The small reservation is soon exceeded, and pieces of 2 to 7 bytes make the growth points
    // fall at uneven offsets.
    text.reserve(10);
    std::string want;
    for (int i = 0; i < 300000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        text.append(piece.data(), piece.size());
        want += piece;
    }
    // Appending nothing from a null pointer must leave the text as it was.
    text.append(nullptr, 0);
    EXPECT_EQ(std::string_view(text.data(), text.size()), want);

    BigArray<std::uint64_t> filled(5, 9);
    EXPECT_EQ(std::vector<std::uint64_t>(filled.begin(), filled.end()), std::vector<std::uint64_t>(5, 9));
    filled.assign(1 << 20, 3);  // 8 MiB: a mapping, every element set
    EXPECT_EQ(filled.size(), std::size_t{1} << 20);
    EXPECT_EQ(filled[12345], 3u);
    EXPECT_EQ(filled.back(), 3u);

    BigArray<std::uint64_t> moved(std::move(filled));
    EXPECT_EQ(moved.size(), std::size_t{1} << 20);
    EXPECT_TRUE(filled.empty());
    // Braces give a list of one element with value 0, unlike the parentheses above, which give a
    // count and a fill value.
    BigArray<std::uint64_t> init{0};
    EXPECT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0], 0u);
    moved.release();
    EXPECT_EQ(moved.size(), 0u);
    EXPECT_EQ(moved.capacity(), 0u);
    moved.push_back(4);  // usable again after release
    EXPECT_EQ(moved[0], 4u);
}

TEST(BigArray, ImpossibleSizesThrowInsteadOfWrapping) {
    BigArray<std::uint64_t> a;
    // 2^62 elements of 8 bytes are 2^65 bytes, which would wrap to 0 in a 64-bit size, so the
    // limit has to be checked before multiplying.
    EXPECT_THROW(a.reserve(std::size_t{1} << 62), std::length_error);
    EXPECT_THROW(a.resize(SIZE_MAX), std::length_error);
    EXPECT_TRUE(a.empty());
}
