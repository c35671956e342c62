// pairCoords on arbitrary bytes as its Mauve backbone file, against the plain
// model of its rules.
#include <cstdint>
#include <string>

#include "capture.hpp"
#include "fuzz_util.hpp"
#include "pair.hpp"
#include "pair_model.hpp"
#include "text.hpp"

using namespace spine;
using fuzz::require;

// Runs pair::run on the bytes as a file and captures its status, output and messages. The same
// bytes, split by fuzz::lines, decide which outcome is required. One row with fewer than four
// fields, even the last, demands status 1 and no output at all; otherwise there must be one
// numbered row per input line, and the whole text must equal the model's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::MemFile file(data, size);
    const char* args[] = {file.path()};
    const auto [status, out, err] = testing::capture([&](Output& o, Output& e) { return pair::run(args, o, e); });
    const auto in = fuzz::lines(bytes);
    bool short_ = false;
    for (auto l : in) short_ = short_ || countFields(l) < 4;
    if (short_) {
        require(status == 1 && out.empty(), "a short row stops the run before any output");
        require(err.find(": expected at least 4 tab-separated fields, found ") != std::string::npos, "short-row message");
        return 0;
    }
    require(status == 0 && err.empty(), "success");
    const auto got = fuzz::splitOutput(out);
    require(got.size() == in.size(), "one row per data row");
    for (std::size_t i = 0; i < got.size(); ++i) {
        std::string_view f[7];
        // Seven slots for six columns: splitTabs stops when its slots are full, so six would hide
        // a seventh column.
        require(splitTabs(got[i], f, 7) == 6, "six columns");
        require(f[2] == "1_HomBlock_" + std::to_string(i + 1), "genome-1 ordinals run 1..n");
    }
    require(out == model::referenceHomBlk(bytes), "rows equal the model's");
    return 0;
}
