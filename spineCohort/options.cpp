/*
 * Turns the command line into Options and a path into the genome name it stands for. parseOptions
 * lets CommandLine split the arguments, then checks each value in turn; an option not given leaves
 * its field at the default set in Options. It returns nothing when the run may go on, otherwise
 * the exit status that run hands back at once. Positions are held only to a fixed range here,
 * because the reference has not been read yet.
 */
#include "cohort.hpp"

#include "decimal.hpp"
#include "options.hpp"

namespace spine::cohort {

namespace {

constexpr std::int64_t kMaxPosition = 1000000000000000;  // 10^15, as spineStats takes positions

bool readPosition(const char* text, std::int64_t& v) { return parseWholeNumber(text, v) && v >= 1 && v <= kMaxPosition; }

// A share written as a decimal number from 0 (exclusive) to 1: "1", "0.9",
// ".95", "1.0". Kept as an exact fraction.
bool readShare(std::string_view s, std::int64_t& num, std::int64_t& den) {
    std::size_t i = 0;
    std::int64_t whole = 0;
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // Keeps a long row of digits from overflowing, while leading zeros still pass. A value
        // such as 15 gets by here and fails the num <= den test at the end.
        if (whole > 1) return false;
        whole = whole * 10 + (s[i] - '0');
        digits = true;
        ++i;
    }
    num = whole;
    den = 1;
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (int k = 0; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++k) {
            // Nine decimals at most, so num and den stay far inside 64 bits. "0.95" takes num
            // through 0, 9, 95 and den through 1, 10, 100; the fraction is not reduced.
            if (k >= 9) return false;
            num = num * 10 + (s[i] - '0');
            den *= 10;
            digits = true;
        }
    }
    return digits && i == s.size() && num > 0 && num <= den;
}

}  // namespace

std::optional<int> parseOptions(std::span<const char* const> args, Options& opt, Output& out, Output& err) {
    static constexpr OptionSpec kOptions[] = {
        {"out", 'o', true},      {"pairs", 0, true},     {"origin", 0, true},        {"terminus", 0, true},
        {"min-unit", 0, true},   {"tolerance", 0, true}, {"core-fraction", 0, true}, {"units", 0, true},
        {"replication", 0, true}, {"repeats", 0, false},
    };
    CommandLine cl(kProgram, kUsage, kOptions, {"REFERENCE"}, SIZE_MAX);  // any number of pairs
    if (const auto status = cl.parse(args, out, err)) return status;
    opt.reference = cl.operands()[0];
    for (std::size_t i = 1; i < cl.operands().size(); ++i) opt.pairs.emplace_back(cl.operands()[i]);
    if (const char* v = cl.value("out")) {
        if (!*v) return cl.fail(err, "--out needs a prefix");
        opt.out = v;
    }
    if (const char* v = cl.value("pairs")) {
        if (!*v) return cl.fail(err, "--pairs needs a file name");
        opt.pairsFile = v;
    }
    if (const char* v = cl.value("units")) {
        if (!*v) return cl.fail(err, "--units needs a file name");
        opt.units = v;
    }
    opt.repeats = cl.has("repeats");
    if (const char* v = cl.value("origin")) {
        if (!readPosition(v, opt.origin))
            return cl.fail(err, std::string("--origin must be a position (a whole number from 1), not '") + v + "'");
        // The value alone cannot tell --origin 1 from the default 1, and useReplication must know
        // whether to leave the origin alone.
        opt.originGiven = true;
    }
    if (const char* v = cl.value("replication")) {
        if (!*v) return cl.fail(err, "--replication needs a file name");
        opt.replication = v;
    }
    if (const char* v = cl.value("terminus")) {
        std::int64_t t;
        if (!readPosition(v, t))
            return cl.fail(err, std::string("--terminus must be a position (a whole number from 1), not '") + v + "'");
        opt.terminus = t;
    }
    if (const char* v = cl.value("min-unit")) {
        if (!parseWholeNumber(v, opt.minUnit) || opt.minUnit < 1 || opt.minUnit > kMaxPosition)
            return cl.fail(err, std::string("--min-unit must be a length in bp (a whole number from 1), not '") + v + "'");
    }
    if (const char* v = cl.value("tolerance")) {
        if (!parseWholeNumber(v, opt.tolerance) || opt.tolerance < 0 || opt.tolerance > kMaxPosition)
            return cl.fail(err,
                           std::string("--tolerance must be a distance in bp (a whole number from 0), not '") + v + "'");
    }
    if (const char* v = cl.value("core-fraction")) {
        if (!readShare(v, opt.coreNum, opt.coreDen))
            return cl.fail(err, std::string("--core-fraction must be a share above 0 and at most 1, not '") + v + "'");
    }
    // A --pairs file may still turn out to name nothing; run checks that once it has read it.
    if (opt.pairs.empty() && opt.pairsFile.empty()) return cl.fail(err, "no PAIR given (on the command line or with --pairs)");
    return std::nullopt;
}

std::string genomeName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    std::string_view b = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The endings come off in this order, so dir/a.fna.gz and a.fna.fai both give a. The size
    // tests, and dot > 0 below, keep a name that is nothing but an ending, such as .gz, from
    // becoming empty.
    if (b.size() > 3 && b.ends_with(".gz")) b.remove_suffix(3);
    if (b.size() > 4 && b.ends_with(".fai")) b.remove_suffix(4);
    const std::size_t dot = b.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) b = b.substr(0, dot);
    return std::string(b);
}

}  // namespace spine::cohort
