#pragma once
// The compiled form of a formula: instructions of a stack machine in postfix order. Conditionals
// and the logical operators jump over the operand they do not need, so that an unused branch is
// never evaluated (it may divide by zero or read a node that cannot be read).

#include "formula/Formula.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GenApi {
namespace impl {

enum class Op : uint8_t {
    // Operands.
    Number, Name,
    // Unary operators.
    Neg, Plus, BitNot,
    // Binary operators.
    Add, Sub, Mul, Div, Mod, Pow, Shl, Shr, Lt, Gt, Le, Ge, Eq, Ne, BitAnd, BitXor, BitOr,
    // Control: JumpIfFalse pops the condition; AndJump and OrJump pop the left operand and, when
    // it decides the result, push that result and jump; ToBool turns the right operand into 0 or 1.
    Jump, JumpIfFalse, AndJump, OrJump, ToBool,
    // Function call with `count` arguments.
    Call,
};

enum class Func : uint8_t { Sgn, Neg, Atan, Cos, Sin, Tan, Abs, Exp, Ln, Lg, Sqrt, Trunc, Floor, Ceil, Round, Asin, Acos };

struct Instr {
    Op op = Op::Number;
    Func func = Func::Abs;
    uint32_t count = 0;  // arguments of Call
    size_t target = 0;   // jump target, or the index of the name of Name in Formula::names()
    Number value;        // constant of Number
};

struct Formula::Code {
    std::vector<Instr> instrs;
};

/// Compiles the text; names collects the names the formula uses, in order of first use.
/// Raises LogicalErrorException "Syntax error in formula ..." naming the problem and its position.
Formula::Code compileFormula(const std::string& text, std::vector<std::string>& names);

} // namespace impl
} // namespace GenApi
