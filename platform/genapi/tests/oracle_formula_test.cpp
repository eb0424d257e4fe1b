// The formula evaluator against Aravis' evaluator on expressions of their common subset.
// Integer results are compared with arv_evaluator_evaluate_as_int64, floating-point results with
// arv_evaluator_evaluate_as_double. Aravis has no integer form of the floating-point functions
// (SQRT, ATAN, ...), so those are compared as doubles only, and it truncates floating-point
// literals in integer formulas, so integer formulas of the table hold no such literals. Aravis
// also reads a conditional nested in the middle operand of another one wrongly (1 ? 2 ? 3 : 4 : 5
// gives 2); those are checked in formula_test.cpp.

#include "formula/Formula.h"

#include <GenICam/GCException.h>

#include <arv.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using GenApi::impl::Formula;
using GenApi::impl::Number;

// One table feeds both evaluators, so they cannot work with different values. F is the only
// floating-point variable; the others are set as int64.
const std::map<std::string, Number>& variables() {
    static const std::map<std::string, Number> vars = {
        {"W", Number::ofInt(1280)}, {"H", Number::ofInt(960)}, {"SEL", Number::ofInt(1)},
        {"NEGV", Number::ofInt(-7)}, {"F", Number::ofFloat(2.5)},
    };
    return vars;
}

// Returns false for an unknown name and then leaves value untouched. The lambda captures nothing
// and reads the static table, so it can be copied and kept freely.
GenApi::impl::NameLookup lookup() {
    return [](const std::string& name, Number& value) {
        auto it = variables().find(name);
        if (it == variables().end()) return false;
        value = it->second;
        return true;
    };
}

// The caller owns the evaluator and has to release it with g_object_unref. All variables are set,
// whether the expression uses them or not.
ArvEvaluator* aravisEvaluator(const char* expression) {
    ArvEvaluator* e = arv_evaluator_new(expression);
    for (const auto& v : variables()) {
        // The type has to be kept: isFloat tells which member of Number holds the value, d or i.
        if (v.second.isFloat) arv_evaluator_set_double_variable(e, v.first.c_str(), v.second.d);
        else arv_evaluator_set_int64_variable(e, v.first.c_str(), v.second.i);
    }
    return e;
}

// Expressions whose integer and floating-point results both agree.
const char* const kBoth[] = {
    "1+2*3", "(1+2)*3", "10-3-2", "2*3+4*5", "100/10/2", "7%3", "-7%3", "17%5*2", "5 % 3 * 2", "2**10",
    "2**3**2", "-2**2", "2*3**2", "-3**2", "1<<3", "1 << 2 + 1", "256>>4", "-16>>2", "0xFF>>4<<2", "5&3",
    "5|3", "6^3", "5&3|8", "4 | 1 ^ 5", "2 & 3 = 3", "~0", "~5", "~0&0xFF", "1=1", "1=2", "1<>2", "2<>2",
    "3>2", "3<2", "3>=3", "2<=1", "3>2>1", "1 < 2 = 1", "1&&0", "1&&1", "0||2", "0||0", "1?2:3", "0?2:3",
    "1 ? 2 : 0 ? 3 : 4", "0 ? 2 : 1 ? 3 : 4", "(0 && 1)?2:3", "(1 || 0) ? 10 : 20", "0x1F+1", "0x10*0x10",
    "0xabcdef&0xFF00", "5-(-3)", "--3", "+3", "-(2+3)", "2*-3", "((((1))))", "NEG(3)", "SGN(-4)", "SGN(0)",
    "W*H", "W*H*2/8", "(W>>16)&0xFF", "SEL=0", "(SEL = 0) ? 0x06AC : 0x06D0", "W/2", "NEGV*2", "NEG(NEGV)",
    "NEGV<0", "W>H && SEL", "W+H+SEL", "(W*H)%7", "1e3", "1000000/W", "W-H*2", "(W-H)*2",
    "1 && 0 || 1", "0 || 1 && 0", "(1 ? 0 : 1) || 0",
    "2 + (SEL ? 3 : 4) * 2", "1 ? 2 : 3 + 4", "0 ? 2 : 3 + 4", "SGN(SEL ? NEGV : 3)", "-(SEL ? W : H)",
    "SEL = 1 && W > H ? W - H : H - W", "3 & 1 ? 2 | 8 : 4", "(SEL = 0) ? 1 : (SEL = 1) ? 2 : (SEL = 2) ? 3 : 4",
};

// Expressions whose floating-point results agree (division is floating-point there).
const char* const kFloat[] = {
    "7/2", "-7/2", "6/-4", "10/4*2", "1.0/3", "7.5/2", "2.5+2.5", "0.5*4", "0.1*100", "3.9", "-3.9",
    "1.5e2", "SQRT(16)", "SQRT(2)", "ABS(-3.5)", "ROUND(2.5)", "ROUND(2.3456, 2)", "TRUNC(-2.7)", "FLOOR(-2.5)",
    "CEIL(2.1)", "PI", "E", "ATAN(1)*4", "LN(E)", "LG(100)", "EXP(1)", "COS(0)", "SIN(PI/2)", "TAN(0)",
    "ASIN(1)", "ACOS(1)", "2**-1", "2**0.5", "F*2", "F/2", "W/H", "F>2", "1.5*2=3", "W*F", "SQRT(W*W+H*H)",
};

// Some of these are close to valid: equality is written with a single =, so 1 == 1 is an error, 0x
// lacks its digits, and 1 ? 2 lacks the other branch.
const char* const kMalformed[] = {"1 +", "(1", "1)", "2 3", "", "*2", "1 ? 2", "SQRT(", "FOO(1)", "1 == 1", "0x", "@"};

TEST(OracleFormula, IntegerAndFloatResultsAgree) {
    int count = 0;
    for (const char* text : kBoth) {
        SCOPED_TRACE(text);
        const Formula f = Formula::parse(text);
        ArvEvaluator* e = aravisEvaluator(text);
        // GLib expects the error pointer to be null before a call. The ASSERT after each
        // evaluation guarantees that for the next one.
        GError* error = nullptr;
        const gint64 arvInt = arv_evaluator_evaluate_as_int64(e, &error);
        // The message is streamed only if the assertion fails, so error is not dereferenced while
        // it is null.
        ASSERT_EQ(error, nullptr) << error->message;
        const double arvDouble = arv_evaluator_evaluate_as_double(e, &error);
        ASSERT_EQ(error, nullptr) << error->message;
        g_object_unref(e);
        // The formula is parsed once and evaluated in both forms, so the integer and the
        // floating-point result come from the same parsed expression.
        EXPECT_EQ(f.evaluateInt(lookup()), arvInt);
        // Allows a difference of 4 units in the last place, not exact equality of the bits.
        EXPECT_DOUBLE_EQ(f.evaluateFloat(lookup()), arvDouble);
        ++count;
    }
    // Doubles only: 7/2 is 3.5 here, a result the integer form cannot give.
    for (const char* text : kFloat) {
        SCOPED_TRACE(text);
        const Formula f = Formula::parse(text);
        ArvEvaluator* e = aravisEvaluator(text);
        GError* error = nullptr;
        const double arvDouble = arv_evaluator_evaluate_as_double(e, &error);
        ASSERT_EQ(error, nullptr) << error->message;
        g_object_unref(e);
        EXPECT_DOUBLE_EQ(f.evaluateFloat(lookup()), arvDouble);
        ++count;
    }
    // Guards against tables that have shrunk so far that the test says little.
    EXPECT_GE(count, 80);
}

// The two reject at different moments: Aravis reports the error when it evaluates, whereas
// Formula::parse throws before anything is evaluated.
TEST(OracleFormula, MalformedExpressionsAreRejectedByBoth) {
    for (const char* text : kMalformed) {
        SCOPED_TRACE(text);
        // No variables are set, since none of these expressions uses one.
        ArvEvaluator* e = arv_evaluator_new(text);
        GError* error = nullptr;
        arv_evaluator_evaluate_as_double(e, &error);
        EXPECT_NE(error, nullptr);
        // Frees the error and sets the pointer back to null.
        g_clear_error(&error);
        g_object_unref(e);
        try {
            Formula::parse(text);
            // Reached only if parse returns. The failure is not fatal, so the remaining
            // expressions are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const GenICam::LogicalErrorException& ex) {
            // The type alone is not enough; the message must also say that the formula is at
            // fault. An exception of another type is not caught here, and GoogleTest reports it as
            // a failure.
            EXPECT_NE(std::string(ex.what()).find("Syntax error in formula"), std::string::npos) << ex.what();
        }
    }
}

TEST(OracleFormula, DivisionByZeroIsAnErrorInBoth) {
    // SEL is 1, so the divisor of the last expression is zero only once the variables are known;
    // the error cannot come from looking at literals.
    for (const char* text : {"7/0", "7%0", "W/(SEL-1)"}) {
        SCOPED_TRACE(text);
        ArvEvaluator* e = aravisEvaluator(text);
        GError* error = nullptr;
        arv_evaluator_evaluate_as_int64(e, &error);
        EXPECT_NE(error, nullptr);
        g_clear_error(&error);
        g_object_unref(e);
        // Parsing happens inside the macro too, but a syntax error would be a
        // LogicalErrorException and fail the check: the formulas must parse and then fail in
        // evaluation.
        EXPECT_THROW(Formula::parse(text).evaluateInt(lookup()), GenICam::RuntimeException);
    }
}

} // namespace
