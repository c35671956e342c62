// Shared line input: big buffered reads, memchr line splitting, lines of any
// length. Each line has every CR and LF removed from both ends (a CR inside the
// line stays); lines left empty are skipped and never reach the caller. The text
// after the last LF is one more line. Bytes are bytes: NUL and non-UTF-8 pass
// through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace spine {

// Removes CR and LF from both ends. Almost every line has neither at either end
// once its LF is gone, so that case is decided by two byte tests.
inline std::string_view trimLineEnds(std::string_view s) noexcept {
    auto endByte = [](char c) { return c == '\n' || c == '\r'; };
    if (s.empty() || (!endByte(s.front()) && !endByte(s.back()))) return s;
    std::size_t b = 0, e = s.size();
    while (e > b && endByte(s[e - 1])) --e;
    while (b < e && endByte(s[b])) ++b;
    return s.substr(b, e - b);
}

// Opens path for reading. A directory counts as a file that cannot be opened:
// the open succeeds on Linux but every read fails, and users expect the same
// message as for a missing file. Returns the descriptor or -1; *regular tells
// whether it is a regular file (which can be read again by name).
int openInput(const char* path, bool* regular = nullptr) noexcept;

class LineReader {
public:
    enum class Status { Line, End, Error };

    // Reads from fd, which the reader closes when it is destroyed, in reads of
    // `chunk` bytes. 0 chooses: 1 MiB, or less for a smaller regular file (the
    // buffer still grows for a longer line).
    explicit LineReader(int fd, std::size_t chunk = 0);
    // Reads from bytes already in memory (not copied; they must outlive the reader).
    explicit LineReader(std::string_view data);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Next non-empty trimmed line. The view stays valid until the next call.
    // On Error, text read before the failure has already been returned as a line.
    Status next(std::string_view& line);

    // Physical 1-based number of the line last returned, empty lines included.
    std::uint64_t lineNumber() const noexcept { return lineNo_; }
    // errno of the failed read after Error.
    int error() const noexcept { return err_; }

private:
    bool refill();

    int fd_ = -1;
    std::unique_ptr<char[]> own_;
    std::size_t cap_ = 0;
    const char* data_ = nullptr;
    std::size_t start_ = 0, scan_ = 0, end_ = 0;
    bool eof_ = false;
    int err_ = 0;
    std::uint64_t lineNo_ = 0;
};

// Reads everything from fd into out (for inputs that cannot be read twice).
// Returns 0 or the errno of the failed read.
int readAll(int fd, std::string& out);

}  // namespace spine
