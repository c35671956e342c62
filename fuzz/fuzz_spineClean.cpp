// spineClean on arbitrary bytes as its progressive backbone file, against its
// five rules applied line by line.
#include <cstdint>
#include <string>

#include "clean.hpp"
#include "decimal.hpp"
#include "capture.hpp"
#include "fuzz_util.hpp"
#include "text.hpp"

using namespace spine;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::MemFile file(data, size);
    const char* args[] = {file.path()};
    const auto [status, out, err] = testing::capture([&](Output& o, Output& e) { return clean::run(args, o, e); });
    // The rules, plainly: drop zero rows and the header, rewrite lines with a
    // hyphen, copy the rest; a line to rewrite with fewer than four fields ends
    // the run after what was written before it.
    std::string want;
    int wantStatus = 0;
    std::size_t inLines = 0;
    for (std::string_view l : fuzz::lines(bytes)) {
        ++inLines;
        if (containsText(l, "\t0\t0") || containsText(l, "0\t0\t") || containsText(l, "seq0_leftend\tseq0_rightend"))
            continue;
        if (!containsChar(l, '-')) {
            want.append(l).push_back('\n');
            continue;
        }
        std::string_view f[4];
        if (splitTabs(l, f, 4) < 4) {
            wantStatus = 1;
            break;
        }
        std::int64_t v[4];
        for (int i = 0; i < 4; ++i) v[i] = parseDecimal(f[i]);
        if (v[0] < 0 && v[1] < 0)
            for (auto& x : v) x = wrapNeg(x);
        want += std::to_string(v[0]) + "\t" + std::to_string(v[1]) + "\t" + std::to_string(v[2]) + "\t" +
                std::to_string(v[3]) + "\n";
    }
    require(status == wantStatus, "exit status");
    require(out == want, "output follows the rules");
    require(fuzz::splitOutput(out).size() <= inLines, "at most one line per input line");
    require((status == 0) == err.empty(), "a message exactly when the run fails");
    return 0;
}
