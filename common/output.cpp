#include "output.hpp"

#include <cerrno>
#include <unistd.h>

namespace spine {

Output::Output(int fd, std::size_t bufSize) : fd_(fd), buf_(bufSize ? new char[bufSize] : nullptr), cap_(bufSize) {}

Output::Output(std::string* sink) : sink_(sink), buf_(new char[1 << 16]), cap_(1 << 16) {}

Output::~Output() { flush(); }

void Output::writeOut(const char* p, std::size_t n) {
    if (sink_) {
        sink_->append(p, n);
        return;
    }
    // After the first failure nothing more is written: the run is going to end
    // with an error, and a half-written stream must not grow further.
    while (n > 0 && err_ == 0) {
        ssize_t w = ::write(fd_, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            err_ = w < 0 ? errno : EIO;
        }
    }
}

void Output::flushBuffer() {
    if (len_ > 0) writeOut(buf_.get(), len_);
    len_ = 0;
}

void Output::putSlow(std::string_view s) {
    flushBuffer();
    if (s.size() >= cap_) {
        writeOut(s.data(), s.size());
    } else {
        std::memcpy(buf_.get(), s.data(), s.size());
        len_ = s.size();
    }
}

bool Output::flush() {
    flushBuffer();
    return err_ == 0;
}

}  // namespace spine
