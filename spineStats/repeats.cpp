// The repeat table: read, checked against the genomes, laid out as the
// listing numbers genome 2.
#include <string>
#include <vector>

#include "report.hpp"
#include "stats.hpp"

namespace spine::stats {

// Fills r.table before checking it, so r may be used only after a true return. The checks run in
// turn and stop at the first complaint, which is the one reported.
bool readRepeats(const Options& opt, std::span<const orientmap::Entry> map, Repeats& r, Output& err) {
    const char* path = opt.repeats.c_str();
    repeats::Problem problem;
    if (!repeats::readTableFile(path, r.table, problem)) {
        repeats::reportProblem(err, kProgram, opt.repeats, problem);
        return false;
    }
    std::string wrong;
    if (opt.length[0]) wrong = repeats::checkLength(r.table, 1, *opt.length[0], "--length1");
    // With a map, genome 2 is checked record by record and its length is not consulted; the length
    // serves only when there is no map.
    if (wrong.empty() && !map.empty()) {
        std::vector<repeats::RecordInfo> records;
        for (const orientmap::Entry& e : map) records.push_back(repeats::RecordInfo{2, e.name, e.length});
        wrong = repeats::checkRecords(r.table, 2, records);
    } else if (wrong.empty() && opt.length[1]) {
        wrong = repeats::checkLength(r.table, 2, *opt.length[1], "--length2");
    }
    if (!wrong.empty()) {
        reportFileProblem(err, kProgram, opt.repeats, wrong);
        return false;
    }
    // The listing numbers genome 2 as spineOrient laid it out.
    if (!map.empty()) r.table = repeats::orientedAs(r.table, map);
    // Built after the relayout, since a mask's spans index r.table.copies and are looked up by
    // listing positions.
    r.mask[0] = repeats::Mask(r.table, 1);
    r.mask[1] = repeats::Mask(r.table, 2);
    return true;
}

// Needs a tally that has taken the whole listing, as the largest position is known only then.
bool checkRepeatsReach(const Options& opt, const Tally& tally, const Repeats& r, Output& err) {
    for (int g = 0; g < 2; ++g) {
        // Checked whole against the map or a length already.
        if (opt.length[g] || (g == 1 && !opt.map.empty())) continue;
        // Clamped before the cast, which would turn a larger value negative.
        const auto reach = static_cast<std::int64_t>(std::min<std::uint64_t>(tally.maxPosition(g), INT64_MAX));
        if (const std::string wrong = repeats::checkReach(r.table, g + 1, reach, "the listing"); !wrong.empty()) {
            reportFileProblem(err, kProgram, opt.repeats, wrong);
            return false;
        }
    }
    return true;
}

}  // namespace spine::stats
