// The command line of every program outside the four core filters: one set of
// rules, so that a user who learnt one program knows them all.
//
//   -h, --help        the usage on standard output, exit status 0
//   --version         "PROG VERSION" on standard output, exit status 0
//   --name VALUE      a valued option; also --name=VALUE, and -x VALUE or -xVALUE
//                     when the option has a short form
//   --flag            a flag (a flag given a value, --flag=x, is a fault)
//   --                every later argument is an operand, even one starting with -
//   -                 an operand (standard input, where a program reads it)
// An unknown option, an option without its value, too few or too many operands:
// "PROG: WHAT" and then the usage on standard error, exit status 1.
// Options and operands mix in any order; a valued option takes the next
// argument whatever it looks like (`--note --help` is a note).
//
// Use:
//   constexpr OptionSpec kOptions[] = {{"note", 0, true}, {"threads", 't', true}, {"flip-only"}};
//   CommandLine cl(kProgram, kUsage, kOptions, {"LISTING"});
//   if (auto status = cl.parse(args, out, err)) return *status;
//   const char* note = cl.value("note");          // nullptr when not given
//   if (bad(note)) return cl.fail(err, "--note must ...");   // same shape as a parser fault
//
// The core four (spineClean, pairCoords, spineTrace, spanLabel) keep the
// command lines they have always had and do not use this library.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output.hpp"

namespace spine {

// The suite's version (the project's VERSION in the top-level CMakeLists.txt).
std::string_view projectVersion() noexcept;

// One option a program accepts. Every option has a long name (without the
// leading --); shortName is 0 when it has no one-letter form.
struct OptionSpec {
    std::string_view longName;
    char shortName = 0;
    bool takesValue = false;
};

class CommandLine {
public:
    // options: what the program accepts besides -h/--help and --version (the
    // table must outlive the CommandLine). operands: the names of the operands
    // the program needs, in order (used in "missing LISTING");
    // extraOperands: how many more it accepts (0: exactly that many; SIZE_MAX:
    // any number).
    CommandLine(std::string_view prog, std::string_view usage, std::span<const OptionSpec> options,
                std::initializer_list<std::string_view> operands, std::size_t extraOperands = 0);

    // Reads args (the arguments after the program name). Returns the exit
    // status when the run ends here (help or version written: 0; a fault
    // reported with the usage: 1), nothing when the program goes on.
    std::optional<int> parse(std::span<const char* const> args, Output& out, Output& err);

    // Whether the option was given (at least once).
    bool has(std::string_view longName) const noexcept;
    // The value of the option's last occurrence, nullptr when not given. It
    // points into the arguments and ends at a NUL (ready for open()).
    const char* value(std::string_view longName) const noexcept;
    // The operands in order, each NUL-terminated.
    std::span<const char* const> operands() const noexcept { return operands_; }

    // A fault the program finds in a value: "PROG: WHAT", then the usage, on
    // err; returns 1.
    int fail(Output& err, std::string_view what) const;

private:
    const OptionSpec* find(std::string_view longName) const noexcept;

    std::string_view prog_, usage_;
    std::span<const OptionSpec> options_;
    std::vector<std::string_view> operandNames_;
    std::size_t extraOperands_;
    std::vector<std::pair<const OptionSpec*, const char*>> given_;  // (option, value or nullptr)
    std::vector<const char*> operands_;
};

}  // namespace spine
