#include "plot.hpp"

#include <cerrno>

#include "figure.hpp"
#include "lines.hpp"
#include "listingrow.hpp"
#include "model.hpp"
#include "options.hpp"
#include "report.hpp"

namespace spine::plot {

namespace {

// Reads every row, then writes the picture. Nothing is written before the
// whole input has been read and checked.
int plot(LineReader& in, std::string_view name, std::string_view title, std::string_view note, Output& out,
         Output& err) {
    Model model;
    if (!readListing(in, kProgram, name, err, [&](const ListingRow& row) { return model.add(row); })) return 1;
    model.finish();
    writeFigure(out, model, title, note);
    return finishOutput(out, err, kProgram);
}

}  // namespace

std::string_view pairName(std::string_view path) noexcept {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return path;
}

int run(std::span<const char* const> args, Output& out, Output& err) {
    static constexpr OptionSpec kOptions[] = {{"note", 0, true}, {"title", 0, true}};
    CommandLine cl(kProgram, kUsage, kOptions, {"LISTING"});
    if (const auto status = cl.parse(args, out, err)) return *status;
    const char* note = cl.value("note");
    const char* title = cl.value("title");
    const char* path = cl.operands()[0];
    const int fd = openInput(path);
    if (fd < 0) {
        reportOpenError(err, kProgram, path, errno);
        return 1;
    }
    LineReader in(fd);
    return plot(in, path, title ? title : pairName(path), note ? note : "", out, err);
}

int runOnBytes(std::string_view data, std::string_view name, Output& out, Output& err, std::string_view note) {
    LineReader in(data);
    return plot(in, name, pairName(name), note, out, err);
}

}  // namespace spine::plot
