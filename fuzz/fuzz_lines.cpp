// Line input and decimal reading on arbitrary bytes.
#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>

#include "decimal.hpp"
#include "fuzz_util.hpp"
#include "text.hpp"

using namespace spine;
using fuzz::require;

namespace {

// Decimal reading by a different route: the longest valid prefix rule of
// strtoll, accepted only when it consumed the whole text.
std::int64_t referenceDecimal(const std::string& s) {
    if (s.empty()) return 0;
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (i == s.size()) return 0;
    for (std::size_t j = i; j < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9') return 0;
    errno = 0;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    return static_cast<std::int64_t>(v);  // strtoll saturates on ERANGE, as required
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The reader gives the same lines from a file with a tiny buffer as from memory.
    const auto expected = fuzz::lines(bytes);
    {
        fuzz::MemFile f(data, size);
        LineReader in(openInput(f.path()), 7);
        std::string_view l;
        std::size_t k = 0;
        std::uint64_t lastNo = 0;
        LineReader::Status st;
        while ((st = in.next(l)) == LineReader::Status::Line) {
            require(k < expected.size() && l == expected[k], "fd reader and memory reader agree");
            require(!l.empty() && l.front() != '\n' && l.front() != '\r' && l.back() != '\n' && l.back() != '\r',
                    "lines are trimmed and non-empty");
            require(in.lineNumber() > lastNo, "physical line numbers rise");
            lastNo = in.lineNumber();
            ++k;
        }
        require(st == LineReader::Status::End && k == expected.size(), "all lines read, then the end");
    }

    // Decimal reading: strict, saturating, and round-tripping through writing.
    for (std::string_view l : expected) {
        std::string_view f[8];
        std::size_t n = splitTabs(l, f, 8);
        require(n == std::min<std::size_t>(countFields(l), 8), "field counts agree");
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t v = parseDecimal(f[i]);
            require(v == referenceDecimal(std::string(f[i])), "decimal reading matches reference");
            char buf[kMaxDecimalLen];
            require(parseDecimal(std::string_view(buf, static_cast<std::size_t>(formatDecimal(v, buf)))) == v,
                    "written decimals read back");
        }
        std::string scratch;
        std::string_view r = removeAll(l, "2_HomBlock_", scratch);
        require(r.size() <= l.size() && (l.size() - r.size()) % 11 == 0, "removal drops whole occurrences");
    }
    return 0;
}
