// spineOrient on arbitrary backbones against small genomes: a run either fails
// with a message and nothing on standard output, or every output row goes back
// through the map to the input row it came from.
#include <cstdint>
#include <string>

#include "capture.hpp"
#include "fuzz_util.hpp"
#include "orient.hpp"
#include "orient_check.hpp"

using namespace spine;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Byte 0: options and how many records (1-8); then two bytes of length per
    // record (mostly short, so backbone ends often fall inside the genome); the
    // rest is the backbone. With bit 7 set, the index is raw text up to the
    // first NUL instead, to reach the index reader's faults.
    orient::Options opt;
    opt.flipOnly = data[0] & 1;
    std::string index;
    std::size_t at = 1;
    if (data[0] & 0x80) {
        while (at < size && data[at] != 0) index.push_back(static_cast<char>(data[at++]));
        if (at < size) ++at;
    } else {
        const std::size_t n = 1 + ((data[0] >> 1) & 7);
        for (std::size_t r = 0; r < n && at + 1 < size; ++r, at += 2) {
            const unsigned len = (data[at] | unsigned{data[at + 1]} << 8) % 300;
            index += "c" + std::to_string(r) + "\t" + std::to_string(len) + "\n";
        }
    }
    const std::string_view backbone(reinterpret_cast<const char*>(data) + at, size - at);
    std::string mapText;
    testing::Captured r;
    {
        Output map(&mapText);
        r = testing::capture([&](Output& o, Output& e) { return orient::runOnBytes(backbone, index, opt, o, &map, e); });
    }
    require((r.status == 0) == r.err.empty(), "a message exactly when the run fails");
    if (r.status != 0) {
        require(r.out.empty(), "nothing on standard output after a failure");
        return 0;
    }
    const std::string fault = testing::checkOriented(backbone, r.out, mapText);
    if (!fault.empty()) fuzz::fail(fault.c_str());
    return 0;
}
