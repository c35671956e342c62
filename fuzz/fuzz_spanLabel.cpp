// spanLabel on arbitrary bytes, with labels taken from the input too.
#include <cstdint>
#include <string>

#include "capture.hpp"
#include "fuzz_util.hpp"
#include "label.hpp"
#include "text.hpp"

using namespace spine;
using fuzz::require;

// Takes two labels from the input, runs label::run with them, and compares status and output with
// text built here line by line. The first line with fewer than two fields ends the expected text
// with status 1, but the rows before it stay. Inputs under two bytes leave both labels empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes choose label lengths; the labels are the next bytes
    // (with any NUL cut, as command-line arguments cannot hold one).
    std::string before, after;
    if (size >= 2) {
        std::size_t a = data[0] % 8, b = data[1] % 8;
        data += 2;
        size -= 2;
        // Both lengths are cut to the bytes left: with 5 bytes, a = 4 and b = 6, b becomes 1.
        a = std::min(a, size);
        before.assign(reinterpret_cast<const char*>(data), a);
        b = std::min(b, size - a);
        after.assign(reinterpret_cast<const char*>(data) + a, b);
        before = before.substr(0, before.find('\0'));
        after = after.substr(0, after.find('\0'));
    }
    // data moved past the two length bytes only, so the label bytes are also the start of the
    // file's content.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::MemFile file(data, size);
    const char* args[] = {file.path(), before.c_str(), after.c_str()};
    const auto [status, out, err] = testing::capture([&](Output& o, Output& e) { return label::run(args, o, e); });
    std::string want;
    int wantStatus = 0;
    std::size_t inLines = 0;
    for (std::string_view l : fuzz::lines(bytes)) {
        ++inLines;
        std::string_view f[2];
        if (splitTabs(l, f, 2) < 2) {
            wantStatus = 1;
            break;
        }
        want.append(before).append("\t").append(f[0]).append("-").append(f[1]).append("\t").append(after).append("\n");
    }
    require(status == wantStatus, "exit status");
    require(out == want, "labelled ranges, byte for byte");
    // A line feed inside a label splits one row in two, so the bound is checked only without one.
    if (before.find('\n') == std::string::npos && after.find('\n') == std::string::npos)
        require(fuzz::splitOutput(out).size() <= inLines, "at most one line per input line");
    require((status == 0) == err.empty(), "a message exactly when the run fails");
    return 0;
}
