/*
 * Turns a descriptor or a block of memory into trimmed, non-empty lines. next() looks for an LF
 * between scan_ and end_ and calls refill() when there is none; start_ marks the beginning of the
 * unfinished line, so start_ <= scan_ <= end_ holds between steps. refill() only records the end
 * of input or a read error, and next() reports it once the remaining text has been handed out.
 */
#include "lines.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spine {

int openInput(const char* path, bool* regular) noexcept {
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    const bool statOk = ::fstat(fd, &st) == 0;
    if (!statOk || S_ISDIR(st.st_mode)) {
        // close() may overwrite errno, so the cause is saved before it and put back for the
        // caller.
        const int e = statOk ? EISDIR : errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    if (regular) *regular = S_ISREG(st.st_mode);
    return fd;
}

namespace {
std::size_t chooseChunk(int fd, std::size_t chunk) {
    constexpr std::size_t kBig = std::size_t{1} << 20, kSmall = 4096;
    if (chunk) return chunk;
    struct stat st;
    // The extra byte leaves room for the read that returns 0, so a file below 1 MiB is read to its
    // end without doubling the buffer: 10000 bytes get 10001, 100 bytes get 4096.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0)
        return std::clamp(static_cast<std::size_t>(st.st_size) + 1, kSmall, kBig);
    return kBig;
}
}  // namespace

LineReader::LineReader(int fd, std::size_t chunk) : fd_(fd), cap_(chooseChunk(fd, chunk)) {
    own_.reset(new char[cap_]);
    data_ = own_.get();
}

// With eof_ set from the start next() never calls refill(), which would need own_ and a
// descriptor.
LineReader::LineReader(std::string_view data) : data_(data.data()), end_(data.size()), eof_(true) {}

LineReader::~LineReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool LineReader::refill() {
    // Keep the unfinished line, drop what was consumed.
    if (start_ > 0) {
        std::memmove(own_.get(), own_.get() + start_, end_ - start_);
        end_ -= start_;
        scan_ -= start_;
        start_ = 0;
    }
    if (end_ == cap_) {  // one line fills the buffer: grow it
        std::unique_ptr<char[]> bigger(new char[cap_ * 2]);
        std::memcpy(bigger.get(), own_.get(), end_);
        own_ = std::move(bigger);
        data_ = own_.get();
        cap_ *= 2;
    }
    for (;;) {
        // There is room for at least one byte here, thanks to the growth above; a read of zero
        // bytes would return 0 and pass for the end of the input.
        ssize_t n = ::read(fd_, own_.get() + end_, cap_ - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            eof_ = true;
            return false;
        }
        if (errno == EINTR) continue;
        err_ = errno;
        return false;
    }
}

LineReader::Status LineReader::next(std::string_view& line) {
    for (;;) {
        const char* nl = scan_ < end_ ? static_cast<const char*>(std::memchr(data_ + scan_, '\n', end_ - scan_))
                                      : nullptr;
        std::string_view raw;
        if (nl) {
            std::size_t at = static_cast<std::size_t>(nl - data_);
            raw = std::string_view(data_ + start_, at - start_);
            start_ = scan_ = at + 1;
        } else if (eof_ || err_) {
            if (start_ == end_) return err_ ? Status::Error : Status::End;
            raw = std::string_view(data_ + start_, end_ - start_);
            start_ = scan_ = end_;
        } else {
            // Bytes up to end_ hold no LF, so the next search covers only new ones and a long line
            // is not scanned again with each read. The result of refill() can be ignored, as the
            // next round tests eof_ and err_.
            scan_ = end_;
            refill();
            continue;
        }
        ++lineNo_;
        line = trimLineEnds(raw);
        if (!line.empty()) return Status::Line;
    }
}

// Appends to what out already holds; after a failed read the bytes that arrived before it are
// kept.
int readAll(int fd, std::string& out) {
    std::size_t used = out.size();
    for (;;) {
        // out.size() runs ahead of used and is cut back at the end. An empty string grows to 1
        // MiB, then to 2 MiB once fewer than 65536 bytes are free.
        if (out.size() - used < (std::size_t{1} << 16))
            out.resize(std::max(out.size() * 2, used + (std::size_t{1} << 20)));
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n > 0) {
            used += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        int err = n < 0 ? errno : 0;
        out.resize(used);
        return err;
    }
}

}  // namespace spine
