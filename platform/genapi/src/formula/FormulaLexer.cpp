/*
 * Splits a formula text into tokens, one for each call of next, which skips white space and
 * continues at pos_. Numbers are handed to lexNumber, which also computes their value; names,
 * operators and punctuation are cut out directly. Signs are never part of a number but come as
 * operators, which leaves it to the caller to tell negation from subtraction. Malformed input ends
 * in fail, which raises an exception quoting the whole text.
 */
#include "formula/FormulaLexer.h"

#include <GenICam/GCException.h>

#include <cctype>
#include <cstdlib>
#include <limits>

namespace GenApi {
namespace impl {

// The position is an index into the text, counted from 0.
void FormulaLexer::fail(const std::string& what, size_t pos) const {
    throw GenICam::LogicalErrorException("Syntax error in formula '" + text_ + "': " + what + " at position " +
                                         std::to_string(pos));
}

Token FormulaLexer::next() {
    size_t p = pos_;
    while (p < text_.size() && std::isspace(static_cast<unsigned char>(text_[p]))) ++p;
    Token tok;
    tok.pos = p;
    if (p >= text_.size()) {
        // pos_ stays at the end, so further calls give the end token again.
        pos_ = p;
        tok.text = "end of formula";
        return tok;
    }
    const char c = text_[p];
    // A leading '.' starts a number only when a digit follows, so .5 is accepted and a lone '.'
    // ends as an unexpected character. The casts are needed because the character tests are
    // undefined for negative char values.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && p + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p + 1]))))
        return lexNumber(p);
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        size_t e = p;
        while (e < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[e])) || text_[e] == '_')) ++e;
        tok.kind = Tok::Name;
        tok.text = text_.substr(p, e - p);
        pos_ = e;
        return tok;
    }
    // Two-character operators must stand before their one-character beginnings, or <= would be
    // read as < and =.
    static const char* const kOps[] = {"**", "<<", ">>", "<=", ">=", "<>", "&&", "||", "+", "-", "*", "/",
                                       "%",  "&",  "|",  "^",  "~",  "<",  ">",  "="};
    for (const char* op : kOps) {
        const size_t len = std::char_traits<char>::length(op);
        if (text_.compare(p, len, op) == 0) {
            tok.kind = Tok::Op;
            tok.text = op;
            pos_ = p + len;
            return tok;
        }
    }
    tok.text = std::string(1, c);
    pos_ = p + 1;
    switch (c) {
    case '(': tok.kind = Tok::LParen; return tok;
    case ')': tok.kind = Tok::RParen; return tok;
    case ',': tok.kind = Tok::Comma; return tok;
    case '?': tok.kind = Tok::Question; return tok;
    case ':': tok.kind = Tok::Colon; return tok;
    default: fail("unexpected character '" + tok.text + "'", p);
    }
}

Token FormulaLexer::lexNumber(size_t p) {
    Token tok;
    tok.kind = Tok::Number;
    tok.pos = p;
    if (text_[p] == '0' && p + 1 < text_.size() && (text_[p + 1] == 'x' || text_[p + 1] == 'X')) {
        size_t e = p + 2;
        uint64_t v = 0;
        while (e < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[e]))) {
            // Sixteen digits fill 64 bits; leading zeros count towards the limit.
            if (e - (p + 2) >= 16) fail("hexadecimal number too long", p);
            const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[e])));
            v = v * 16 + static_cast<uint64_t>(h <= '9' ? h - '0' : h - 'a' + 10);
            ++e;
        }
        if (e == p + 2) fail("hexadecimal number without digits", p);
        tok.text = text_.substr(p, e - p);
        // The bit pattern is kept, so 0xFFFFFFFFFFFFFFFF becomes -1.
        tok.value = Number::ofInt(static_cast<int64_t>(v));
        pos_ = e;
        return tok;
    }
    size_t e = p;
    bool isFloat = false;
    while (e < text_.size() && std::isdigit(static_cast<unsigned char>(text_[e]))) ++e;
    if (e < text_.size() && text_[e] == '.') {
        isFloat = true;
        ++e;
        while (e < text_.size() && std::isdigit(static_cast<unsigned char>(text_[e]))) ++e;
    }
    if (e < text_.size() && (text_[e] == 'e' || text_[e] == 'E')) {
        size_t x = e + 1;
        if (x < text_.size() && (text_[x] == '+' || text_[x] == '-')) ++x;
        // The exponent is taken only if a digit follows: 2e3 is the double 2000, while 2e gives
        // the number 2 and then the name e.
        if (x < text_.size() && std::isdigit(static_cast<unsigned char>(text_[x]))) {
            isFloat = true;
            e = x;
            while (e < text_.size() && std::isdigit(static_cast<unsigned char>(text_[e]))) ++e;
        }
    }
    tok.text = text_.substr(p, e - p);
    pos_ = e;
    if (isFloat) {
        tok.value = Number::ofFloat(std::strtod(tok.text.c_str(), nullptr));
        return tok;
    }
    uint64_t v = 0;
    for (char d : tok.text) {
        const uint64_t digit = static_cast<uint64_t>(d - '0');
        // Tests before multiplying, as v * 10 + digit could wrap unnoticed: after
        // 1844674407370955161 a 5 still fits and a 6 is refused.
        if (v > (std::numeric_limits<uint64_t>::max() - digit) / 10) fail("number too large", p);
        v = v * 10 + digit;
    }
    tok.value = Number::ofInt(static_cast<int64_t>(v));
    return tok;
}

} // namespace impl
} // namespace GenApi
