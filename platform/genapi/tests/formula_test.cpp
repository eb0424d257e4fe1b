// The formula compiler and evaluator: nesting as deep as real documents use and deeper, and
// operands that must not be evaluated.

#include "formula/Formula.h"

#include <GenICam/GCException.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using GenApi::impl::Formula;
using GenApi::impl::NameLookup;
using GenApi::impl::Number;

// Knows the name X only; the result false tells the evaluator that a name is unknown.
NameLookup withX(int64_t x) {
    return [x](const std::string& name, Number& value) {
        if (name != "X") return false;
        value = Number::ofInt(x);
        return true;
    };
}

/// (X=1)?1:((X=2)?2:(...(X=n)?n:0...)), the selector chains of frame grabbers' documents.
std::string selectorChain(int n) {
    // Built from the inside out, starting with the fallback 0. For n = 2 the text becomes
    // (X=2)?2:(0) and then (X=1)?1:((X=2)?2:(0)).
    std::string text = "0";
    for (int i = n; i >= 1; --i)
        text = "(X=" + std::to_string(i) + ")?" + std::to_string(i) + ":(" + text + ")";
    return text;
}

// Parses without evaluating, so only errors of the compiler are seen here.
std::string errorOf(const std::string& text) {
    try {
        Formula::parse(text);
    } catch (const GenICam::GenericException& e) {
        return e.GetDescription();
    }
    return "no error";
}

TEST(Formula, NestingAndLengthOfRealDocumentsAndFarBeyond) {
    for (int depth : {33, 54, 3000}) {
        SCOPED_TRACE(depth);
        const Formula f = Formula::parse(selectorChain(depth));
        // Takes the first, a middle and the last branch, and one value past the end that falls
        // through all conditions to 0.
        for (int64_t x : {int64_t(1), int64_t(depth / 2), int64_t(depth), int64_t(depth + 1)})
            EXPECT_EQ(f.evaluateInt(withX(x)), x <= depth ? x : 0) << x;
    }
    std::string sum = "X";
    for (int i = 0; i < 5000; ++i) sum += "+1";
    EXPECT_EQ(Formula::parse(sum).evaluateInt(withX(7)), 5007);
    EXPECT_DOUBLE_EQ(Formula::parse(sum).evaluateFloat(withX(7)), 5007.0);
    const std::string parens = std::string(9000, '(') + "X" + std::string(9000, ')');
    EXPECT_EQ(Formula::parse(parens).evaluateInt(withX(3)), 3);
    // An even number of minus signs cancels out, so X keeps its value.
    std::string signs;
    for (int i = 0; i < 4000; ++i) signs += "-";
    EXPECT_EQ(Formula::parse(signs + "X").evaluateInt(withX(3)), 3);
    std::string powers = "1";
    for (int i = 0; i < 2000; ++i) powers += "**1";
    EXPECT_EQ(Formula::parse(powers).evaluateInt(withX(0)), 1);
}

TEST(Formula, NestingBeyondTheLimitIsRefusedNamingTheLimit) {
    // The parentheses exceed the limit by one level, and the signs show that unary operators count
    // as nesting too.
    for (const std::string& text : {std::string(10001, '(') + "1" + std::string(10001, ')'), std::string(20000, '-') + "1"}) {
        const std::string message = errorOf(text);
        EXPECT_NE(message.find("Syntax error in formula"), std::string::npos) << message.substr(0, 200);
        EXPECT_NE(message.find("nested deeper than 10000 levels"), std::string::npos) << message.substr(message.size() - 200);
    }
}

TEST(Formula, OperandsThatDoNotDecideTheResultAreNotEvaluated) {
    // BAD fails when it is looked up: only the operands the result needs may be.
    const NameLookup lookup = [](const std::string& name, Number& value) {
        if (name == "BAD") throw GenICam::AccessException("BAD was read");
        if (name != "X") return false;
        value = Number::ofInt(2);
        return true;
    };
    // X is 2 throughout. In the last case X is non-zero, X - 2 is 0, and the inner condition 0
    // leads to 6, so all three BAD operands are passed over. In "0 || X && 0" the && binds
    // tighter, giving 0 || 0.
    const struct {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"1 ? X : BAD", 2},          {"0 ? BAD : X", 2},
        {"(X=2) ? 5 : 1/0", 5},      {"0 && BAD", 0},
        {"X || BAD", 1},             {"0 || X && 0", 0},
        {"(X ? 0 : BAD) ? BAD : 7", 7}, {"1 ? (0 ? BAD : 3) : BAD", 3},
        {"0 ? BAD ? 1 : 2 : X", 2},  {"1 ? 2 : 0 ? BAD : BAD", 2},
        {"ABS(0 ? BAD : -X) + 1", 3}, {"ROUND(1 ? X : BAD, 0 && BAD)", 2},
        {"1 ? X ? 3 : BAD : BAD", 3}, {"0 ? BAD ? 3 : 4 : 5", 5},
        {"1 ? 0 ? BAD : 4 : 5", 4},   {"X ? X - 2 ? BAD : 0 ? BAD : 6 : BAD", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Formula f = Formula::parse(c.text);
        // Integer and floating-point evaluation must both skip the unused operands.
        EXPECT_EQ(f.evaluateInt(lookup), c.expected);
        EXPECT_DOUBLE_EQ(f.evaluateFloat(lookup), static_cast<double>(c.expected));
    }
    // The counter-check: a BAD that is selected does throw, so the cases above would have noticed
    // a needless lookup.
    EXPECT_THROW(Formula::parse("1 ? BAD : X").evaluateInt(lookup), GenICam::AccessException);
}

} // namespace
