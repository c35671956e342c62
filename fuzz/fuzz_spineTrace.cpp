// spineTrace on arbitrary bytes as its HomBlk file, against the literal model.
#include <cstdint>
#include <string>

#include "capture.hpp"
#include "fuzz_util.hpp"
#include "text.hpp"
#include "trace.hpp"
#include "trace_model.hpp"

using namespace spine;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 16)) return 0;  // the model is quadratic
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::MemFile file(data, size);
    // The path belongs to file, which therefore has to stay alive through the run.
    const char* args[] = {file.path()};
    const auto [status, out, err] = testing::capture([&](Output& o, Output& e) { return trace::run(args, o, e); });
    // Empty lines are left out here, so they must not get a listing line either. Input without
    // rows is not short: it has to succeed with an empty listing.
    const auto in = fuzz::lines(bytes);
    bool short_ = false;
    // One row with fewer than 6 fields, wherever it stands, means the whole run has to fail
    // without output.
    for (auto l : in) short_ = short_ || countFields(l) < 6;
    if (short_) {
        require(status == 1 && out.empty(), "a short row stops the run before any output");
        require(err.find(": expected at least 6 tab-separated fields, found ") != std::string::npos, "short-row message");
        return 0;
    }
    require(status == 0 && err.empty(), "success");
    const auto got = fuzz::splitOutput(out);
    require(got.size() == in.size(), "one listing line per row");
    // The size test comes first: it makes sure there is a character after the copied row to
    // compare with the tab.
    for (std::size_t i = 0; i < in.size(); ++i)
        require(got[i].size() > in[i].size() && got[i].substr(0, in[i].size()) == in[i] && got[i][in[i].size()] == '\t',
                "each listing line starts with its row unchanged");
    require(out == model::modelTrace(std::string(bytes)), "listing equals the model's");
    // The same bytes through a pipe-like copy give the same listing.
    std::string out2, err2;
    {
        Output o(&out2), e(&err2);
        trace::runOnBytes(bytes, file.path(), o, e);
    }
    require(out2 == out, "in-memory copy gives the same listing");
    return 0;
}
