// The command line.
#include "export.hpp"
#include "lines.hpp"
#include "options.hpp"
#include "report.hpp"

#include <cerrno>

namespace spine::exporter {

namespace {

// The entries with true take a value, read below through cl.value(); the four track flags are only
// tested with cl.has().
constexpr OptionSpec kOptions[] = {{"bed1"},           {"bed2"},          {"gff3-1"},   {"gff3-2"},
                                   {"name1", 0, true}, {"name2", 0, true}, {"records1", 0, true},
                                   {"records2", 0, true}, {"map", 0, true}};

// A name becomes a column of a tab-separated track, where a tab would shift the columns and a line
// end would split the row. File paths go through the same test, so an empty path is refused and an
// empty string in opt can stand for "not given".
bool validName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '\t' || c == '\n' || c == '\r') return false;
    return true;
}

}  // namespace

std::optional<int> parseOptions(std::span<const char* const> args, Options& opt, Output& out, Output& err) {
    CommandLine cl(kProgram, kUsage, kOptions, {"LISTING"});
    if (auto status = cl.parse(args, out, err)) return status;
    opt.listing = cl.operands()[0];
    struct Target {
        std::string_view flag;
        Format format;
        int genome;
    };
    constexpr Target kTargets[] = {
        {"bed1", Format::Bed, 0}, {"bed2", Format::Bed, 1}, {"gff3-1", Format::Gff3, 0}, {"gff3-2", Format::Gff3, 1}};
    for (const Target& t : kTargets) {
        if (!cl.has(t.flag)) continue;
        // haveTarget was set by an earlier entry of kTargets: with --bed1 --gff3-2 the first entry
        // sets it and the last one ends here.
        if (opt.haveTarget) return cl.fail(err, "give one of --bed1, --bed2, --gff3-1, --gff3-2, not two");
        opt.format = t.format;
        opt.genome = t.genome;
        opt.haveTarget = true;
    }
    if (!opt.haveTarget) return cl.fail(err, "give one of --bed1, --bed2, --gff3-1, --gff3-2");
    struct Valued {
        std::string_view name;
        std::string* into;
    };
    // Pointers into opt let one loop test and store all five values.
    const Valued valued[] = {{"name1", &opt.name[0]},       {"name2", &opt.name[1]}, {"records1", &opt.records[0]},
                             {"records2", &opt.records[1]}, {"map", &opt.map}};
    for (const Valued& v : valued) {
        const char* value = cl.value(v.name);
        // An option that was not given leaves the default in opt, such as genome1 for --name1.
        if (!value) continue;
        if (!validName(value))
            return cl.fail(err, "--" + std::string(v.name) + " needs a value without tabs or line ends");
        *v.into = value;
    }
    if (!opt.map.empty() && !opt.records[1].empty())
        return cl.fail(err, "--map and --records2 both describe genome 2's records: give one");
    return std::nullopt;
}

int run(std::span<const char* const> args, Output& out, Output& err) {
    Options opt;
    if (auto status = parseOptions(args, opt, out, err)) return *status;
    // Each genome starts as one sequence of unknown length under its --name; loading records or a
    // map replaces it whole, and the record names then take the place of that name.
    Genome genomes[2] = {Genome(opt.name[0]), Genome(opt.name[1])};
    if (!opt.records[0].empty() && !loadRecords(opt.records[0].c_str(), genomes[0], err)) return 1;
    if (!opt.map.empty() && !loadMap(opt.map.c_str(), genomes[1], err)) return 1;
    if (!opt.records[1].empty() && !loadRecords(opt.records[1].c_str(), genomes[1], err)) return 1;
    // Cleared so that a failure of openInput() that sets no errno can be told apart; it is
    // reported as EISDIR.
    errno = 0;
    const int fd = openInput(opt.listing.c_str());
    if (fd < 0) {
        reportOpenError(err, kProgram, opt.listing, errno ? errno : EISDIR);
        return 1;
    }
    LineReader in(fd);
    return writeTrack(in, opt.listing, opt, genomes, out, err);
}

}  // namespace spine::exporter
