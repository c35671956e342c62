// The shared decimal readers against the hand-written ones they replaced
// (decimal_model.hpp): the programs' output depends on every result agreeing,
// on numbers and on everything that is not one.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "decimal.hpp"
#include "decimal_model.hpp"

using namespace spine;

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Every reader on s, compared with its old form.
void expectSameAsOld(std::string_view s) {
    EXPECT_EQ(parseDecimal(s), model::oldParseDecimal(s)) << "parseDecimal '" << s << "'";

    std::int64_t v = 12345;
    const bool ok = readDecimal(s, v);
    EXPECT_EQ(ok ? v : 0, model::oldParseDecimal(s)) << "readDecimal '" << s << "'";
    if (!ok) {
        EXPECT_EQ(v, 12345) << "a failed read leaves the value alone: '" << s << "'";
    }

    // A position's magnitude, as the plot reads it (readDecimal, then magnitude).
    std::uint64_t mag = 7, oldMag = 7;
    std::int64_t signedValue = 0;
    const bool magOk = readDecimal(s, signedValue);
    if (magOk) mag = magnitude(signedValue);
    EXPECT_EQ(magOk, model::oldReadMagnitude(s, &oldMag)) << "readMagnitude '" << s << "'";
    EXPECT_EQ(mag, oldMag) << "readMagnitude '" << s << "'";

    std::int64_t c = 0, oldC = 0;
    EXPECT_EQ(readCanonicalDecimal(s, c), model::oldCanonicalDecimal(s, oldC)) << "canonical '" << s << "'";
    EXPECT_EQ(c, oldC) << "canonical '" << s << "'";

    // The row reader's digits: up to a tab or the end.
    const char* const end = s.data() + s.size();
    const char* p = s.data();
    std::int64_t d = 0, oldD = 0;
    const char* q = readPlainDigits(p, end, d);
    const bool newOk = q != nullptr && (q == end || *q == '\t');
    EXPECT_EQ(newOk, model::oldPlainDigits(p, end, oldD)) << "plain digits '" << s << "'";
    if (newOk) {
        EXPECT_EQ(d, oldD) << "plain digits '" << s << "'";
        EXPECT_EQ(q, p) << "plain digits stop at the same byte: '" << s << "'";
    }
}

}  // namespace

TEST(DecimalReaders, AgreeWithTheOldReadersOnATable) {
    struct Case { std::string_view in; std::int64_t value; };
    const Case cases[] = {
        {"0", 0}, {"42", 42}, {"+7", 7}, {"-106", -106}, {"-0", 0}, {"+0", 0}, {"007", 7}, {"-007", -7},
        {"", 0}, {"+", 0}, {"-", 0}, {"+-1", 0}, {"-+1", 0}, {"--1", 0}, {"++1", 0}, {" 5", 0}, {"5 ", 0},
        {"1e3", 0}, {"1-", 0}, {"12x", 0}, {"x12", 0}, {"0x10", 0}, {"1.5", 0}, {"seq0_leftend", 0},
        {"2_HomBlock_3", 0}, {std::string_view("1\0", 2), 0}, {"\xd9\xa3", 0}, {"1\t2", 0},
        {"999999999999999999", 999999999999999999}, {"1000000000000000000", 1000000000000000000},
        {"9223372036854775807", kMax}, {"9223372036854775808", kMax}, {"18446744073709551616", kMax},
        {"99999999999999999999999", kMax}, {"+9223372036854775807", kMax}, {"+9223372036854775808", kMax},
        {"-9223372036854775807", kMin + 1}, {"-9223372036854775808", kMin}, {"-9223372036854775809", kMin},
        {"-99999999999999999999999", kMin}, {"00000000000000000000000000012", 12},
        {"-00000000000000000000000000012", -12}, {"99999999999999999999999x", 0}, {"-99999999999999999999999-", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseDecimal(c.in), c.value) << "'" << c.in << "'";
        expectSameAsOld(c.in);
    }
}

TEST(DecimalReaders, AgreeWithTheOldReadersOnRandomTexts) {
    // Short texts over the bytes that matter: digits, signs, a tab, a letter, a
    // NUL; and long digit runs around the int64 bounds.
    std::mt19937_64 rng(9);
    const std::string alphabet = std::string("0123456789+-\tx", 14) + '\0' + "99";
    for (int i = 0; i < 200000; ++i) {
        std::string s;
        const std::size_t len = rng() % (i % 2 ? 8 : 24);
        for (std::size_t k = 0; k < len; ++k) s += alphabet[rng() % alphabet.size()];
        expectSameAsOld(s);
        if (testing::Test::HasFailure()) break;
    }
    for (std::string bound : {"9223372036854775807", "9223372036854775808", "18446744073709551615", "999999999999999999"}) {
        for (std::string sign : {"", "+", "-"}) {
            for (std::string zeros : {"", "0", "000"}) {
                expectSameAsOld(sign + zeros + bound);
                expectSameAsOld(sign + zeros + bound + "0");
                expectSameAsOld(sign + zeros + bound.substr(1));
                expectSameAsOld(sign + zeros + bound + "\tmore");
            }
        }
    }
}
