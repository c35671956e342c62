#include "stats.hpp"

#include "decimal.hpp"
#include "options.hpp"

namespace spine::stats {

namespace {

// Genome lengths and positions beyond this are not genomes (and would overflow
// the exact arithmetic of the offsets).
constexpr std::int64_t kMaxLength = 1000000000000000;  // 10^15

bool readLength(std::string_view text, std::int64_t& v) {
    return parseWholeNumber(text, v) && v >= 1 && v <= kMaxLength;
}

}  // namespace

std::optional<int> parseOptions(std::span<const char* const> args, Options& opt, Output& out, Output& err) {
    static constexpr OptionSpec kOptions[] = {
        {"length1", 0, true}, {"length2", 0, true}, {"origin1", 0, true}, {"origin2", 0, true}, {"inversions", 0, true},
        {"map", 0, true},
    };
    CommandLine cl(kProgram, kUsage, kOptions, {"LISTING"});
    if (const auto status = cl.parse(args, out, err)) return status;
    opt.listing = cl.operands()[0];
    if (const char* v = cl.value("inversions")) {
        if (!*v) return cl.fail(err, "--inversions needs a file name");
        opt.inversions = v;
    }
    if (const char* v = cl.value("map")) {
        if (!*v) return cl.fail(err, "--map needs a file name");
        opt.map = v;
    }
    for (int g = 0; g < 2; ++g) {
        const std::string length = "length" + std::to_string(g + 1), origin = "origin" + std::to_string(g + 1);
        std::int64_t n;
        if (const char* v = cl.value(length)) {
            if (!readLength(v, n))
                return cl.fail(err, "--" + length + " must be a genome length in bp (a whole number from 1 to 10^15), not '" +
                                        v + "'");
            opt.length[g] = n;
        }
        if (const char* v = cl.value(origin)) {
            if (!readLength(v, n))
                return cl.fail(err, "--" + origin + " must be a position (a whole number from 1), not '" + v + "'");
            opt.origin[g] = n;
            opt.originGiven[g] = true;
        }
    }
    for (int g = 0; g < 2; ++g) {
        if (opt.originGiven[g] && opt.length[g] && opt.origin[g] > *opt.length[g])
            return cl.fail(err, "--origin" + std::to_string(g + 1) + " " + std::to_string(opt.origin[g]) +
                                    " lies beyond --length" + std::to_string(g + 1) + " " + std::to_string(*opt.length[g]));
    }
    return std::nullopt;
}

}  // namespace spine::stats
