// spineCohort's analysis on arbitrary pair files. The bytes hold sections
// split at lines "#": an earlier run's units (when the first byte's bit 0 is
// set), then each genome's oriented backbone and map in turn, and its repeat
// table too when the section after the first map starts "#record" (as
// --repeats reads them); the first two bytes choose the reference (one or
// two records), --min-unit and --tolerance. A fault must be a message naming
// spineCohort and leave no output; a success must give every output, each
// table's rows whole, and the same outputs with the genomes given in the
// reverse order.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "capture.hpp"
#include "cohort.hpp"
#include "fuzz_util.hpp"

using namespace spine;
using fuzz::require;

namespace {

std::vector<std::string> sections(std::string_view s) {
    std::vector<std::string> v;
    std::size_t from = 0;
    for (;;) {
        const std::size_t t = s.find("\n#\n", from);
        v.emplace_back(s.substr(from, t == std::string_view::npos ? std::string_view::npos : t - from));
        if (t == std::string_view::npos) return v;
        from = t + 3;
    }
}

bool analyseOnce(const cohort::Input& in, const cohort::Options& opt, cohort::Outputs& result, std::string& err) {
    Output e(&err);
    return cohort::analyse(in, opt, result, e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > (1 << 15)) return 0;
    const std::uint8_t a = data[0], b = data[1];
    const std::vector<std::string> parts = sections(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
    cohort::Input in;
    in.referenceName = "ref";
    in.referencePath = "ref.fai";
    const std::int64_t L = 200 + 40 * static_cast<std::int64_t>(a >> 1);
    if (b & 1) {
        in.records = {{"chr", 0, L - 100}, {"plasmid", L - 100, 100}};
    } else {
        in.records = {{"chr", 0, L}};
    }
    in.length = L;
    std::size_t next = 0;
    if (a & 1) {
        in.unitsPath = "old.bed";
        in.unitsText = &parts[next++];
    }
    in.repeats = next + 2 < parts.size() && parts[next + 2].starts_with("#record");
    const std::size_t per = in.repeats ? 3 : 2;
    for (std::size_t k = 0; next + per - 1 < parts.size() && k < 12; ++k, next += per) {
        cohort::PairSource p;
        p.genome = "g" + std::to_string(k);
        p.prefix = "ref_vs_" + p.genome;
        p.backboneText = &parts[next];
        p.mapText = &parts[next + 1];
        if (in.repeats) p.repeatsText = &parts[next + 2];
        in.pairs.push_back(p);
    }
    if (in.pairs.empty()) return 0;
    cohort::Options opt;
    opt.minUnit = 1 + (b >> 1) % 64;
    opt.tolerance = (b >> 4) * 3;
    opt.origin = 1 + (b % 7) * L / 8;
    cohort::Outputs result;
    std::string err;
    if (!analyseOnce(in, opt, result, err)) {
        require(err.rfind("spineCohort: ", 0) == 0 && !err.empty() && err.back() == '\n', "one message line");
        require(result.files.empty() && result.summary.empty(), "nothing written");
        return 0;
    }
    require(err.empty(), "no message on success");
    require(result.files.size() == (in.repeats ? 10u : 9u), "every output");
    for (const auto& [ending, text] : result.files) require(!text.empty() && text.back() == '\n', "whole lines");
    cohort::Input rev = in;
    std::reverse(rev.pairs.begin(), rev.pairs.end());
    cohort::Outputs again;
    std::string err2;
    require(analyseOnce(rev, opt, again, err2), "the reverse order succeeds too");
    require(again.files == result.files && again.summary == result.summary, "the order of the genomes changes nothing");
    return 0;
}
