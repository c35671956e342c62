#include "text.hpp"

#include <cstring>

namespace spine {

std::size_t findText(std::string_view hay, std::string_view needle) noexcept {
    if (needle.empty()) return 0;
    if (needle.size() > hay.size()) return std::string_view::npos;
    const void* p = memmem(hay.data(), hay.size(), needle.data(), needle.size());
    if (!p) return std::string_view::npos;
    return static_cast<std::size_t>(static_cast<const char*>(p) - hay.data());
}

std::string_view removeAll(std::string_view s, std::string_view needle, std::string& scratch) {
    std::size_t at = findText(s, needle);
    if (at == std::string_view::npos || needle.empty()) return s;
    scratch.clear();
    std::size_t from = 0;
    while (at != std::string_view::npos) {
        scratch.append(s.data() + from, at - from);
        from = at + needle.size();
        std::size_t next = findText(s.substr(from), needle);
        at = next == std::string_view::npos ? next : from + next;
    }
    scratch.append(s.data() + from, s.size() - from);
    return scratch;
}

std::size_t splitTabs(std::string_view line, std::string_view* fields, std::size_t maxFields) noexcept {
    std::size_t n = 0;
    const char* p = line.data();
    const char* end = p + line.size();
    while (n < maxFields) {
        const char* tab = p == end ? nullptr
                                   : static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)));
        if (!tab) {
            fields[n++] = std::string_view(p, static_cast<std::size_t>(end - p));
            break;
        }
        fields[n++] = std::string_view(p, static_cast<std::size_t>(tab - p));
        p = tab + 1;
    }
    return n;
}

std::size_t countFields(std::string_view line) noexcept {
    std::size_t n = 1;
    const char* p = line.data();
    const char* end = p + line.size();
    while (p != end) {
        const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)));
        if (!tab) break;
        ++n;
        p = tab + 1;
    }
    return n;
}

}  // namespace spine
