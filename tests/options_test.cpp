// The one command line of the programs outside the core four: a table of
// command lines and what each must come to.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture.hpp"
#include "options.hpp"

using namespace spine;
using spine::testing::capture;

namespace {

constexpr std::string_view kUsage = "usage: prog [--note TEXT] [-t N] [--flag] IN [OUT]\n";
constexpr OptionSpec kOptions[] = {{"note", 0, true}, {"threads", 't', true}, {"flag", 0, false}, {"quiet", 'q'}};

// What the program sees after a run that goes on: options as name=value (flag:
// name), then the operands, all separated by spaces.
std::string seen(const CommandLine& cl) {
    std::string s;
    for (std::string_view name : {"note", "threads", "flag", "quiet"}) {
        if (!cl.has(name)) continue;
        s += name;
        if (const char* v = cl.value(name)) s += "=" + std::string(v);
        s += ' ';
    }
    for (const char* o : cl.operands()) s += "[" + std::string(o) + "]";
    return s;
}

}  // namespace

TEST(CommandLine, Table) {
    const std::string usage(kUsage);
    const std::string version = "prog " + std::string(projectVersion()) + "\n";
    struct Case {
        std::vector<const char*> args;
        int status;       // -1: the program goes on
        std::string out;  // written to standard output, or what the program sees when it goes on
        std::string err;
    } cases[] = {
        // help and version, wherever they stand
        {{"-h"}, 0, usage, ""},
        {{"--help"}, 0, usage, ""},
        {{"in", "--help", "extra", "more"}, 0, usage, ""},
        {{"--version"}, 0, version, ""},
        {{"--help=x"}, 1, "", "prog: option --help takes no value\n" + usage},
        // operands and the option forms
        {{"in"}, -1, "[in]", ""},
        {{"in", "out"}, -1, "[in][out]", ""},
        {{"--note", "a b", "in"}, -1, "note=a b [in]", ""},
        {{"in", "--note=x=y"}, -1, "note=x=y [in]", ""},
        {{"--note=", "in"}, -1, "note= [in]", ""},
        {{"--note", "--help", "in"}, -1, "note=--help [in]", ""},
        {{"-t", "4", "in"}, -1, "threads=4 [in]", ""},
        {{"-t4", "in"}, -1, "threads=4 [in]", ""},
        {{"--threads=2", "--threads", "3", "in"}, -1, "threads=3 [in]", ""},
        {{"--flag", "-q", "in"}, -1, "flag quiet [in]", ""},
        {{"-", "out"}, -1, "[-][out]", ""},
        {{"--", "-h", "--x"}, -1, "[-h][--x]", ""},
        {{"in", "--", "--flag"}, -1, "[in][--flag]", ""},
        // faults: one line, then the usage, on standard error
        {{"--bogus", "in"}, 1, "", "prog: unknown option '--bogus'\n" + usage},
        {{"--bogus=1", "in"}, 1, "", "prog: unknown option '--bogus'\n" + usage},
        {{"-x", "in"}, 1, "", "prog: unknown option '-x'\n" + usage},
        {{"-qt", "in"}, 1, "", "prog: unknown option '-qt'\n" + usage},
        {{"--not", "in"}, 1, "", "prog: unknown option '--not'\n" + usage},
        {{"in", "--note"}, 1, "", "prog: option --note needs a value\n" + usage},
        {{"in", "-t"}, 1, "", "prog: option -t needs a value\n" + usage},
        {{"--flag=yes", "in"}, 1, "", "prog: option --flag takes no value\n" + usage},
        {{}, 1, "", "prog: missing IN\n" + usage},
        {{"--flag"}, 1, "", "prog: missing IN\n" + usage},
        {{"a", "b", "c"}, 1, "", "prog: extra operand 'c'\n" + usage},
        {{"--bogus", "--help"}, 1, "", "prog: unknown option '--bogus'\n" + usage},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        CommandLine cl("prog", kUsage, kOptions, {"IN"}, 1);
        const auto r = capture([&](Output& out, Output& err) {
            const auto status = cl.parse(c.args, out, err);
            return status ? *status : -1;
        });
        EXPECT_EQ(r.status, c.status) << line;
        EXPECT_EQ(r.status == -1 ? seen(cl) : r.out, c.out) << line;
        EXPECT_EQ(r.err, c.err) << line;
    }
}

// Any number of operands after the named ones (SIZE_MAX): the count of extras
// must not wrap round when added to the named ones.
TEST(CommandLine, AnyNumberOfOperands) {
    struct Case {
        std::vector<const char*> args;
        int status;
        std::string seenOrErr;
    } cases[] = {
        {{"a"}, -1, "[a]"},
        {{"a", "b"}, -1, "[a][b]"},
        {{"a", "b", "c", "--flag", "d"}, -1, "flag [a][b][c][d]"},
        {{}, 1, "prog: missing IN\n" + std::string(kUsage)},
    };
    for (const Case& c : cases) {
        CommandLine cl("prog", kUsage, kOptions, {"IN"}, SIZE_MAX);
        const auto r = capture([&](Output& out, Output& err) {
            const auto status = cl.parse(c.args, out, err);
            return status ? *status : -1;
        });
        EXPECT_EQ(r.status, c.status) << c.args.size();
        EXPECT_EQ(r.status == -1 ? seen(cl) : r.err, c.seenOrErr) << c.args.size();
    }
}

TEST(CommandLine, ValueFaultHasTheSameShape) {
    CommandLine cl("prog", kUsage, kOptions, {"IN"});
    const auto r = capture([&](Output&, Output& err) { return cl.fail(err, "-t must be a whole number"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "prog: -t must be a whole number\n" + std::string(kUsage));
}

TEST(CommandLine, VersionIsTheProjects) {
    EXPECT_FALSE(projectVersion().empty());
    EXPECT_NE(projectVersion().find('.'), std::string_view::npos);
}
