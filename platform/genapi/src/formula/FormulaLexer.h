#pragma once
// Tokens of a formula text.

#include "formula/Formula.h"

#include <string>

namespace GenApi {
namespace impl {

enum class Tok { End, Number, Name, Op, LParen, RParen, Comma, Question, Colon };

struct Token {
    Tok kind = Tok::End;
    std::string text;
    Number value;
    size_t pos = 0;
};

class FormulaLexer {
public:
    explicit FormulaLexer(const std::string& text) : text_(text) {}

    /// The next token; raises LogicalErrorException for a character no token starts with and
    /// for malformed numbers.
    Token next();

    /// Raises the syntax error of the formula for the token.
    [[noreturn]] void fail(const std::string& what, const Token& at) const { fail(what, at.pos); }
    [[noreturn]] void fail(const std::string& what, size_t pos) const;

private:
    Token lexNumber(size_t p);

    const std::string& text_;
    size_t pos_ = 0;
};

} // namespace impl
} // namespace GenApi
