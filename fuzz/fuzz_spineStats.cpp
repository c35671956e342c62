// spineStats on arbitrary bytes as its listing, against the plain model: a
// faulty line stops the run with nothing written; otherwise the row holds the
// model's counts, the inversion lines match the inversion count, and the
// distances keep to their bounds (DCJ <= breakpoints <= 2 DCJ).
#include <cstdint>
#include <string>
#include <vector>

#include "capture.hpp"
#include "fuzz_util.hpp"
#include "stats.hpp"
#include "stats_model.hpp"

using namespace spine;
using fuzz::require;

namespace {

// Splits at each tab and keeps empty cells, so n tabs give n + 1 cells: "a", tab, tab, "b" gives
// "a", "" and "b", and an empty line gives one empty cell. The cells are views into line, whose
// text has to outlive them.
std::vector<std::string_view> cells(std::string_view line) {
    std::vector<std::string_view> v;
    std::size_t from = 0;
    for (;;) {
        const std::size_t t = line.find('\t', from);
        v.push_back(line.substr(from, t == std::string_view::npos ? std::string_view::npos : t - from));
        if (t == std::string_view::npos) return v;
        from = t + 1;
    }
}

// Builds the value digit by digit ("307" goes 3, 30, 307). A sign, a blank or "NA" aborts the run,
// so cells that may hold "NA" have to be ruled out before they come here.
std::uint64_t number(std::string_view s) {
    std::uint64_t v = 0;
    for (char c : s) {
        require(c >= '0' && c <= '9', "a count is a plain number");
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 16)) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    stats::Options opt;
    opt.listing = "in";
    opt.inversions = "inv";
    // The first byte chooses genome lengths, so the offsets get exercised too.
    if (size > 0 && (data[0] & 1)) opt.length[0] = 1 + data[0];
    // The two bits are independent, and the byte stays part of the listing. A listing starting
    // with '1' (49, binary 110001) sets only length[0], to 50; one starting with '3' (51) sets
    // length[0] to 52 and length[1] to 1000.
    if (size > 0 && (data[0] & 2)) opt.length[1] = 1000;
    std::string inv;
    const auto [status, out, err] = testing::capture(
        [&](Output& o, Output& e) { return stats::runOnBytes(bytes, "in", opt, o, e, &inv); });
    const model::StatsModel m = model::modelStats(bytes, 5);
    if (!m.listing) {
        require(status == 1 && out.empty() && inv.empty(), "a faulty line stops the run before any output");
        // rfind with position 0 matches only at the start, so the message has to begin with the
        // program and the listing's name.
        require(err.rfind("spineStats: in: line ", 0) == 0 && err.find(": not a listing line (") != std::string::npos,
                "the message names the file and the line");
        return 0;
    }
    require(status == 0 && err.empty(), "success");
    const auto got = fuzz::splitOutput(out);
    require(got.size() == 2, "a header and one row");
    const auto head = cells(got[0]), row = cells(got[1]);
    require(head.size() == 22 && row.size() == 22, "22 columns");
    // Finds a cell by its header name, so these checks don't depend on column order. A name the
    // header lacks ends in fail(), which does not return.
    const auto col = [&](std::string_view name) {
        for (std::size_t i = 0; i < head.size(); ++i)
            if (head[i] == name) return row[i];
        fuzz::fail("missing column");
    };
    require(number(col("rows")) == m.rows, "rows");
    require(number(col("collinear_blocks")) == m.collinear, "collinear blocks");
    require(number(col("backbone_blocks")) == m.backboneBlocks, "backbone blocks");
    require(number(col("backbone_rows")) == m.backboneRows && number(col("hom_rows")) == m.homRows &&
                number(col("rc_rows")) == m.rcRows,
            "rows by label");
    require(number(col("inversions")) == m.inversions, "inversions");
    require(fuzz::splitOutput(inv).size() == m.inversions + 1, "one inversion line each, after a header");
    // This has to come before number() reads the two distances, which hold "NA" here.
    if (!m.permutation) {
        require(col("breakpoints") == "NA" && col("dcj_distance") == "NA", "NA without a permutation");
        return 0;
    }
    const std::uint64_t b = number(col("breakpoints")), d = number(col("dcj_distance"));
    require(b == *m.breakpoints, "breakpoints");
    // The model's distance is optional; without one, only the bounds below check d.
    if (m.dcj) require(d == *m.dcj, "DCJ distance equals the search's");
    // With d = 3, b has to lie in 3 to 6 and there must be at least 4 rows. The max with 1 covers
    // an empty listing: d has to be 0 there, while d < 0 could never hold for an unsigned number.
    require(d <= b && b <= 2 * d && d < std::max<std::uint64_t>(m.rows, 1), "DCJ and breakpoint bounds");
    return 0;
}
