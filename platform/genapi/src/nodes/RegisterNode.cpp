/*
 * Converts a register's raw bytes to hexadecimal text and back, in address order without byte
 * swapping, sizing its buffer from the register's length and passing the bytes through Get and
 * Set.
 */
#include "nodes/RegisterNode.h"

#include <cctype>

namespace GenApi {
namespace impl {

gcstring RegisterNode::ToString(bool verify, bool ignoreCache) {
    CallGuard guard(*this);
    std::vector<uint8_t> bytes(static_cast<size_t>(regs_.length()));
    Get(bytes.data(), static_cast<int64_t>(bytes.size()), verify, ignoreCache);
    static const char* const kHex = "0123456789abcdef";
    std::string text = "0x";
    for (uint8_t b : bytes) {
        // High digit first, and always two digits: byte 0x0a becomes "0a".
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

void RegisterNode::FromString(const gcstring& value, bool verify) {
    CallGuard guard(*this);
    std::string digits = value.str();
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
    const size_t len = static_cast<size_t>(regs_.length());
    // Short text is not padded: a 2-byte register takes "0x0AFF" or "0aff", but not "aff".
    if (digits.size() != 2 * len)
        throw GenICam::InvalidArgumentException("Node '" + name_ + "': expected " + std::to_string(2 * len) +
                                                " hexadecimal digits");
    std::vector<uint8_t> bytes(len);
    for (size_t i = 0; i < len; ++i) {
        unsigned v = 0;
        for (size_t k = 0; k < 2; ++k) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(digits[2 * i + k])));
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                throw GenICam::InvalidArgumentException("Node '" + name_ + "': '" + value.str() + "' is no hexadecimal text");
            // c is lower case by now, so two ranges cover all digits: "A5" gives 10 * 16 + 5 =
            // 165.
            v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
        }
        bytes[i] = static_cast<uint8_t>(v);
    }
    // Reached only after every digit has been parsed, so refused text writes nothing.
    Set(bytes.data(), static_cast<int64_t>(len), verify);
}

} // namespace impl
} // namespace GenApi
