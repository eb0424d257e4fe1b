/*
 * Wraps std::string so that text can come and go as a C string or a std::string. Null C strings
 * are taken as empty text in construction, appending and comparison. Equality is spelled out for
 * the mixes of gcstring, C string and std::string, because the implicit conversion to const char*
 * could otherwise make a call ambiguous or compare addresses. Comparisons of two gcstrings use the
 * full stored length, while readers of c_str() stop at the first zero byte.
 */
#pragma once
// Text type of the GenICam interfaces: a value type with C-string access.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace GenICam {

class gcstring {
public:
    static const size_t npos = std::string::npos;

    gcstring() = default;
    gcstring(const char* text) : text_(text ? text : "") {}
    // A null text gives an empty string whatever count says; otherwise count bytes are copied,
    // embedded zeros included, so text must have that many readable bytes.
    gcstring(const char* text, size_t count) : text_(text ? std::string(text, count) : std::string()) {}
    gcstring(const std::string& text) : text_(text) {}
    gcstring(size_t count, char ch) : text_(count, ch) {}

    const char* c_str() const { return text_.c_str(); }
    size_t size() const { return text_.size(); }
    size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    // Raises std::out_of_range, which is not a GenericException, when index is size() or more.
    char at(size_t index) const { return text_.at(index); }
    size_t find(const gcstring& what, size_t from = 0) const { return text_.find(what.text_, from); }
    size_t find(char what, size_t from = 0) const { return text_.find(what, from); }
    // from may equal size(), which gives empty text; beyond that std::out_of_range is raised. A
    // count past the end is cut.
    gcstring substr(size_t from = 0, size_t count = npos) const { return gcstring(text_.substr(from, count)); }
    int compare(const gcstring& other) const { return text_.compare(other.text_); }
    void clear() { text_.clear(); }

    gcstring& operator+=(const gcstring& other) { text_ += other.text_; return *this; }
    gcstring& operator+=(const char* other) { text_ += (other ? other : ""); return *this; }
    gcstring& operator+=(char ch) { text_ += ch; return *this; }

    // The pointer refers to text_ and must not be kept after the string is changed or destroyed.
    operator const char*() const { return text_.c_str(); }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

inline bool operator==(const gcstring& a, const gcstring& b) { return a.str() == b.str(); }
inline bool operator==(const gcstring& a, const char* b) { return a.str() == (b ? b : ""); }
inline bool operator==(const char* a, const gcstring& b) { return b == a; }
inline bool operator==(const gcstring& a, const std::string& b) { return a.str() == b; }
inline bool operator==(const std::string& a, const gcstring& b) { return a == b.str(); }
inline bool operator!=(const gcstring& a, const gcstring& b) { return !(a == b); }
inline bool operator!=(const gcstring& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const gcstring& b) { return !(b == a); }
inline bool operator!=(const gcstring& a, const std::string& b) { return !(a == b); }
inline bool operator!=(const std::string& a, const gcstring& b) { return !(b == a); }
inline bool operator<(const gcstring& a, const gcstring& b) { return a.str() < b.str(); }
inline gcstring operator+(const gcstring& a, const gcstring& b) { gcstring r(a); r += b; return r; }
inline gcstring operator+(const gcstring& a, const char* b) { gcstring r(a); r += b; return r; }
inline gcstring operator+(const char* a, const gcstring& b) { gcstring r(a); r += b; return r; }
inline std::ostream& operator<<(std::ostream& out, const gcstring& s) { return out << s.str(); }

using gcstring_vector = std::vector<gcstring>;

} // namespace GenICam
