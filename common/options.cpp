/*
 * Turns a program's arguments into options and operands under one set of rules, and answers --help
 * and --version itself. parse walks the arguments once, looks each option up in the caller's table
 * and records the table entry with a pointer to its value text; nothing is copied, so the table
 * and the arguments must outlive the object. has and value search that record afterwards, and fail
 * gives faults found in a value the same shape as parse's own.
 */
#include "options.hpp"

#include "report.hpp"

#ifndef SPINE_VERSION
#error "SPINE_VERSION (the project's version) must be defined by the build"
#endif

namespace spine {

std::string_view projectVersion() noexcept { return SPINE_VERSION; }

// The operand names are copied into a vector because the array behind an initializer_list may end
// with the call; their characters, like prog and usage, are only referred to.
CommandLine::CommandLine(std::string_view prog, std::string_view usage, std::span<const OptionSpec> options,
                         std::initializer_list<std::string_view> operands, std::size_t extraOperands)
    : prog_(prog), usage_(usage), options_(options), operandNames_(operands), extraOperands_(extraOperands) {}

const OptionSpec* CommandLine::find(std::string_view longName) const noexcept {
    for (const OptionSpec& o : options_)
        if (o.longName == longName) return &o;
    return nullptr;
}

int CommandLine::fail(Output& err, std::string_view what) const { return failWithUsage(err, prog_, what, usage_); }

std::optional<int> CommandLine::parse(std::span<const char* const> args, Output& out, Output& err) {
    given_.clear();
    operands_.clear();
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a(args[i]);
        if (optionsEnd || a.size() < 2 || a[0] != '-') {
            operands_.push_back(args[i]);
            continue;
        }
        if (a == "--") {
            optionsEnd = true;
            continue;
        }
        // The run ends at the first of these met: arguments after it are not looked at, but a
        // fault before it is reported instead.
        if (a == "-h" || a == "--help") {
            out.put(usage_);
            return finishOutput(out, err, prog_);
        }
        if (a == "--version") {
            out.put(prog_);
            out.put(' ');
            out.put(projectVersion());
            out.put('\n');
            return finishOutput(out, err, prog_);
        }
        // Which option, and a value attached to it (--name=VALUE, -xVALUE).
        const OptionSpec* option = nullptr;
        const char* attached = nullptr;
        std::string_view shown = a;
        if (a[1] == '-') {
            const std::size_t eq = a.find('=');
            shown = a.substr(0, eq);
            // The value stays a pointer into args[i], not a substr, so that it ends at a NUL;
            // --name= gives an empty value, not a missing one.
            if (eq != std::string_view::npos) attached = args[i] + eq + 1;
            option = find(shown.substr(2));
            if (!option && (shown == "--help" || shown == "--version"))
                return fail(err, "option " + std::string(shown) + " takes no value");
        } else {
            // An option without a short form has shortName 0, which never matches, since a NUL
            // cannot occur inside an argument.
            for (const OptionSpec& o : options_)
                if (o.shortName == a[1]) option = &o;
            if (option && a.size() > 2) {
                if (!option->takesValue) option = nullptr;  // no bundled flags: -xy is not -x -y
                else attached = args[i] + 2;
            }
        }
        if (!option) return fail(err, "unknown option '" + std::string(shown) + "'");
        if (!option->takesValue) {
            if (attached) return fail(err, "option " + std::string(shown) + " takes no value");
            given_.emplace_back(option, nullptr);
            continue;
        }
        if (!attached) {
            if (i + 1 >= args.size()) return fail(err, "option " + std::string(shown) + " needs a value");
            attached = args[++i];
        }
        given_.emplace_back(option, attached);
    }
    if (operands_.size() < operandNames_.size())
        return fail(err, "missing " + std::string(operandNames_[operands_.size()]));
    // Compared as extras beyond the named operands, so that extraOperands_ may be
    // SIZE_MAX ("any number") without the sum wrapping round.
    const std::size_t extras = operands_.size() - operandNames_.size();
    // With one named operand, one extra allowed and four given, extras is 3 and the third operand,
    // the first too many, is named.
    if (extras > extraOperands_)
        return fail(err, "extra operand '" + std::string(operands_[operandNames_.size() + extraOperands_]) + "'");
    return std::nullopt;
}

bool CommandLine::has(std::string_view longName) const noexcept {
    for (const auto& given : given_)
        if (given.first->longName == longName) return true;
    return false;
}

const char* CommandLine::value(std::string_view longName) const noexcept {
    const char* v = nullptr;
    for (const auto& [option, val] : given_)
        if (option->longName == longName) v = val;
    return v;
}

}  // namespace spine
