/*
 * Turns document and user texts into integers, floats and enum values, and integers back into
 * text. The try functions report failure by returning false and leave the output untouched;
 * parseInt() and parseFloat() turn that into a LogicalErrorException. The keyword parsers never
 * fail: they compare exactly, including case, and fall back to a default for other text.
 */
#include "core/Parse.h"

#include <GenICam/GCException.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace GenApi {

const char* AccessModeName(EAccessMode mode) {
    switch (mode) {
    case NI: return "NI";
    case NA: return "NA";
    case WO: return "WO";
    case RO: return "RO";
    case RW: return "RW";
    default: return "undefined";
    }
}

namespace impl {

bool tryParseInt(const std::string& text, int64_t& value) {
    size_t p = 0;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) {
        negative = text[p] == '-';
        ++p;
    }
    unsigned base = 10;
    // The prefix is consumed before digits are counted, so a bare "0x" has no digits and fails. A
    // sign may precede it, as in "-0x10", which gives -16.
    if (p + 1 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
        base = 16;
        p += 2;
    }
    uint64_t v = 0;
    size_t digits = 0;
    for (; p < text.size(); ++p) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[p])));
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else break;
        // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently. In
        // base 10 with v = 1844674407370955161, the digit 5 is accepted and gives 2^64-1, while 6
        // is refused.
        if (v > (UINT64_MAX - d) / base) return false;
        v = v * base + d;
        ++digits;
    }
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    if (digits == 0 || p != text.size()) return false;
    // Negating as unsigned avoids signed overflow for the smallest int64 value. Large positive
    // input wraps: 0xFFFFFFFFFFFFFFFF is stored as -1.
    value = static_cast<int64_t>(negative ? 0 - v : v);
    return true;
}

bool tryParseFloat(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    // strtod leaves end at the start when it converts nothing. Below, only white space may follow
    // the number, so "1.5 " is accepted and "1.5x" is not.
    if (end == begin) return false;
    while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end) return false;
    value = v;
    return true;
}

int64_t parseInt(const std::string& text, const std::string& node, const char* element) {
    int64_t v = 0;
    if (!tryParseInt(text, v))
        throw GenICam::LogicalErrorException("Node '" + node + "': element " + element + " holds no integer: '" + text + "'");
    return v;
}

double parseFloat(const std::string& text, const std::string& node, const char* element) {
    double v = 0;
    if (!tryParseFloat(text, v))
        throw GenICam::LogicalErrorException("Node '" + node + "': element " + element + " holds no number: '" + text + "'");
    return v;
}

// Text other than "RW" and "WO" gives RO, and that includes "NI" and "NA".
EAccessMode parseAccessMode(const std::string& text) {
    if (text == "RW") return RW;
    if (text == "WO") return WO;
    return RO;
}

EVisibility parseVisibility(const std::string& text) {
    if (text == "Expert") return Expert;
    if (text == "Guru") return Guru;
    if (text == "Invisible") return Invisible;
    return Beginner;
}

ERepresentation parseRepresentation(const std::string& text) {
    // The index of a name is cast straight to ERepresentation, so this order must match the
    // enumerators' values, and the loop bound must match the number of names.
    static const char* const kNames[] = {"Linear", "Logarithmic", "Boolean", "PureNumber", "HexNumber", "IPV4Address", "MACAddress"};
    for (int i = 0; i < 7; ++i)
        if (text == kNames[i]) return static_cast<ERepresentation>(i);
    return PureNumber;
}

ECachingMode parseCachingMode(const std::string& text) {
    if (text == "NoCache") return NoCache;
    if (text == "WriteAround") return WriteAround;
    return WriteThrough;
}

EDisplayNotation parseDisplayNotation(const std::string& text) {
    if (text == "Fixed") return fnFixed;
    if (text == "Scientific") return fnScientific;
    return fnAutomatic;
}

std::string formatInt(int64_t value, ERepresentation representation) {
    const uint64_t u = static_cast<uint64_t>(value);
    char buf[64];
    switch (representation) {
    case HexNumber:
        // Negative values print as their 64-bit two's complement, so -1 becomes
        // 0xffffffffffffffff.
        std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(u));
        return buf;
    case IPV4Address:
        std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", unsigned((u >> 24) & 0xff), unsigned((u >> 16) & 0xff),
                      unsigned((u >> 8) & 0xff), unsigned(u & 0xff));
        return buf;
    case MACAddress:
        std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", unsigned((u >> 40) & 0xff),
                      unsigned((u >> 32) & 0xff), unsigned((u >> 24) & 0xff), unsigned((u >> 16) & 0xff),
                      unsigned((u >> 8) & 0xff), unsigned(u & 0xff));
        return buf;
    default:
        return std::to_string(value);
    }
}

namespace {

bool parseFields(const std::string& text, char sep, int count, int base, int64_t& value) {
    std::istringstream in(text);
    std::string field;
    uint64_t v = 0;
    int n = 0;
    while (std::getline(in, field, sep)) {
        if (++n > count || field.empty() || field.size() > 3) return false;
        char* end = nullptr;
        const unsigned long f = std::strtoul(field.c_str(), &end, base);
        // The whole field must be consumed and fit into one byte, or the shift below would mix it
        // with its neighbours: "256" and "1a" both fail in base 10.
        if (*end || f > 255) return false;
        v = (v << 8) | f;
    }
    // Surplus fields were refused inside the loop; this catches too few, such as "1.2.3".
    if (n != count) return false;
    value = static_cast<int64_t>(v);
    return true;
}

} // namespace

// The separator selects the address form, and a malformed address is not retried as a plain
// number. Without a separator, an address may be given as an integer, such as 0xC0A80001.
bool parseIntText(const std::string& text, ERepresentation representation, int64_t& value) {
    if (representation == IPV4Address && text.find('.') != std::string::npos) return parseFields(text, '.', 4, 10, value);
    if (representation == MACAddress && text.find(':') != std::string::npos) return parseFields(text, ':', 6, 16, value);
    return tryParseInt(text, value);
}

} // namespace impl
} // namespace GenApi
