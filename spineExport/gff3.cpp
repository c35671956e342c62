// GFF3's escaping of sequence names and attribute values.
#include "export.hpp"

namespace spine::exporter {

// The high four bits give the first digit, in capitals: a tab (9) becomes %09 and byte 0xC3
// becomes %C3.
void appendHex(std::string& s, unsigned char c) {
    constexpr char kHex[] = "0123456789ABCDEF";
    s += '%';
    s += kHex[c >> 4];
    s += kHex[c & 15];
}

void appendSeqid(std::string& s, std::string_view name) {
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Tested on the unsigned value, so a byte from 0x80 falls outside the three ranges and is
        // escaped.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view(".:^*$@!+_?|-").find(ch) != std::string_view::npos;
        if (plain) s += ch;
        else appendHex(s, c);
    }
}

void appendAttributeValue(std::string& s, std::string_view value) {
    for (char ch : value) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // The percent sign is escaped too, so a value holding %3B is written %253B and decodes
        // back unchanged.
        if (c < 0x20 || c >= 0x7f || std::string_view(";=&,%").find(ch) != std::string_view::npos) appendHex(s, c);
        else s += ch;
    }
}

}  // namespace spine::exporter
