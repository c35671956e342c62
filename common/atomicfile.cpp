#include "atomicfile.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spine {

AtomicFile::~AtomicFile() { discard(); }

int AtomicFile::open(std::string_view path) {
    discard();
    path_.assign(path);
    struct stat st;
    const bool special = path_.starts_with("/dev/") || path_.starts_with("/proc/");
    if (special || (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) {
        // A device or a pipe: renaming a file over it would replace it (as root,
        // /dev/null itself), so it gets the bytes as they come. So does
        // /dev/stdout and the like, whatever the descriptor behind them is: a
        // rename would take the file away from the shell that opened it. The
        // bytes are appended, so a /dev/stdout that is a file keeps what the
        // program wrote there before.
        do {
            fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) return errno;
        direct_ = true;
        out_ = std::make_unique<Output>(fd_);
        return 0;
    }
    // A link to a regular file: replace the file, keep the link.
    if (char* real = ::realpath(path_.c_str(), nullptr)) {
        path_ = real;
        std::free(real);
    }
    temp_ = path_ + ".XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int e = errno;
        temp_.clear();
        return e;
    }
    // mkstemp makes the file private (0600); give it the mode any new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    out_ = std::make_unique<Output>(fd_);
    return 0;
}

int AtomicFile::commit() {
    if (fd_ < 0) return EBADF;
    int e = out_->flush() ? 0 : out_->error();
    out_.reset();
    if (::close(fd_) != 0 && e == 0) e = errno;
    fd_ = -1;
    if (direct_) {
        direct_ = false;
        return e;
    }
    if (e == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0) e = errno;
    if (e != 0) {
        ::unlink(temp_.c_str());
    }
    temp_.clear();
    return e;
}

void AtomicFile::discard() noexcept {
    out_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    direct_ = false;
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace spine
