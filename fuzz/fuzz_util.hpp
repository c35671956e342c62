// Helpers for the fuzz targets: the fuzzer's bytes become a real file (an
// in-memory one, so nothing touches the disk), and properties that fail abort
// with a message, which both libFuzzer and the corpus replay report.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "lines.hpp"

namespace spine::fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}
inline void require(bool ok, const char* what) {
    if (!ok) fail(what);
}

// An anonymous in-memory file holding data, reachable by a path.
class MemFile {
public:
    MemFile(const std::uint8_t* data, std::size_t size) {
        fd_ = memfd_create("fuzz-input", MFD_CLOEXEC);
        require(fd_ >= 0, "memfd_create");
        std::size_t done = 0;
        while (done < size) {
            ssize_t w = ::write(fd_, data + done, size - done);
            require(w > 0, "write to memfd");
            done += static_cast<std::size_t>(w);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemFile() { ::close(fd_); }
    const char* path() const { return path_.c_str(); }

private:
    int fd_ = -1;
    std::string path_;
};

// The non-empty trimmed lines, as every program sees them.
inline std::vector<std::string_view> lines(std::string_view data) {
    std::vector<std::string_view> out;
    LineReader in{data};
    std::string_view l;
    while (in.next(l) == LineReader::Status::Line) out.push_back(l);
    return out;
}

inline std::vector<std::string_view> splitOutput(std::string_view out) {
    std::vector<std::string_view> v;
    std::size_t from = 0;
    while (from < out.size()) {
        std::size_t nl = out.find('\n', from);
        if (nl == std::string_view::npos) fail("output does not end in a line feed");
        v.push_back(out.substr(from, nl - from));
        from = nl + 1;
    }
    return v;
}

}  // namespace spine::fuzz
