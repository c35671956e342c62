#include "stats.hpp"

#include <cerrno>

#include "atomicfile.hpp"
#include "lines.hpp"
#include "report.hpp"

namespace spine::stats {

namespace {

// Reads every row, then writes. Nothing goes to out (or to the inversions
// file) before the whole listing has been read and checked.
int tally(LineReader& in, std::string_view name, const Options& opt, Output& out, Output& err,
          std::string* inversionsOut) {
    Tally t(opt);
    if (!readListing(in, kProgram, name, err, [&](const ListingRow& row) { return t.add(row); })) return 1;
    const Summary& s = t.finish();

    AtomicFile file;
    if (!opt.inversions.empty()) {
        if (inversionsOut) {
            Output o(inversionsOut);
            writeInversions(o, t);
        } else {
            if (const int e = file.open(opt.inversions)) {
                reportCreateError(err, kProgram, opt.inversions, e);
                return 1;
            }
            writeInversions(file.out(), t);
        }
    }
    writeSummary(out, name, s, opt);
    if (finishOutput(out, err, kProgram) != 0) return 1;
    if (!opt.inversions.empty() && !inversionsOut) {
        if (const int e = file.commit()) {
            reportFileWriteError(err, kProgram, opt.inversions, e);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int run(std::span<const char* const> args, Output& out, Output& err) {
    Options opt;
    if (const auto status = parseOptions(args, opt, out, err)) return *status;
    const int fd = openInput(opt.listing.c_str());
    if (fd < 0) {
        reportOpenError(err, kProgram, opt.listing, errno);
        return 1;
    }
    // Reads of 256 KiB stay in the second-level cache, where the kernel's copy
    // into the buffer and the scan after it are fastest.
    LineReader in(fd, std::size_t{1} << 18);
    return tally(in, opt.listing, opt, out, err, nullptr);
}

int runOnBytes(std::string_view data, std::string_view name, const Options& opt, Output& out, Output& err,
               std::string* inversionsOut) {
    LineReader in(data);
    return tally(in, name, opt, out, err, inversionsOut);
}

}  // namespace spine::stats
