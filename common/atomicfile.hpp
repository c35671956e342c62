// A named output file that appears whole or not at all: it is written under a
// temporary name in the same folder and renamed into place by commit(). A run
// that fails, or never commits, leaves nothing behind under the final name (and
// an older file of that name untouched).
//
// Only a regular file can be replaced that way. A path that names something
// else - /dev/null, a named pipe, and any path under /dev/ or /proc/ such as
// /dev/stdout - is written to directly (nothing half-written can stay behind
// there), and a symbolic link is followed, so the file it points to is
// replaced and the link stays a link.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "output.hpp"

namespace spine {

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside path. Returns 0 or the errno.
    int open(std::string_view path);
    Output& out() { return *out_; }
    // Flushes, closes and renames the file to its final name. Returns 0 or the
    // errno of the failed step (the temporary file is then removed).
    int commit();
    // Removes the temporary file.
    void discard() noexcept;

private:
    std::string path_, temp_;
    int fd_ = -1;
    bool direct_ = false;  // writing straight to a device or pipe
    std::unique_ptr<Output> out_;
};

}  // namespace spine
