// Buffered output to a file descriptor (or, for tests, to a string) that notices
// write failures: a full disk or a closed stdout must not pass for success.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "decimal.hpp"

namespace spine {

class Output {
public:
    // Writes to fd (not closed here). bufSize 0 means unbuffered: every put goes
    // straight out, as messages to stderr should.
    explicit Output(int fd, std::size_t bufSize = std::size_t{1} << 20);
    // Collects everything in *sink; never fails.
    explicit Output(std::string* sink);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void put(std::string_view s) {
        if (len_ + s.size() <= cap_) {
            if (!s.empty()) std::memcpy(buf_.get() + len_, s.data(), s.size());
            len_ += s.size();
        } else {
            putSlow(s);
        }
    }
    void put(char c) {
        if (len_ == cap_) flushBuffer();
        if (len_ < cap_) buf_[len_++] = c;
        else putSlow(std::string_view(&c, 1));
    }
    void putInt(std::int64_t v) {
        if (cap_ - len_ < static_cast<std::size_t>(kMaxDecimalLen)) flushBuffer();
        if (cap_ - len_ >= static_cast<std::size_t>(kMaxDecimalLen)) {
            len_ += static_cast<std::size_t>(formatDecimal(v, buf_.get() + len_));
        } else {
            char tmp[kMaxDecimalLen];
            putSlow(std::string_view(tmp, static_cast<std::size_t>(formatDecimal(v, tmp))));
        }
    }

    // Writes out the buffer; false once any write has failed.
    bool flush();
    bool failed() const noexcept { return err_ != 0; }
    int error() const noexcept { return err_; }

private:
    void putSlow(std::string_view s);
    void flushBuffer();
    void writeOut(const char* p, std::size_t n);

    int fd_ = -1;
    std::string* sink_ = nullptr;
    std::unique_ptr<char[]> buf_;
    std::size_t cap_ = 0, len_ = 0;
    int err_ = 0;
};

}  // namespace spine
