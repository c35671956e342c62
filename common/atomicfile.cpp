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
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace spine
