/*
 * Runs compiled formulas on a stack of values that are each a 64-bit integer or a double.
 * Formula::parse has compileFormula turn the text into instructions and a name list; evaluate
 * walks those instructions, pops operands from a ValueStack and pushes the results back. The
 * helper functions choose integer or double arithmetic from the operand types alone, and the
 * evaluation mode acts through ValueStack::push. Names are looked up during the run, so one parsed
 * formula can be evaluated repeatedly with different values.
 */
#include "formula/Formula.h"

#include "formula/FormulaCode.h"

#include <GenICam/GCException.h>

#include <cmath>
#include <limits>

namespace GenApi {
namespace impl {

namespace {

// Integer arithmetic goes through this pair of casts because unsigned overflow wraps modulo 2^64,
// while signed overflow is undefined in C++.
uint64_t u(int64_t v) { return static_cast<uint64_t>(v); }
int64_t s(uint64_t v) { return static_cast<int64_t>(v); }

// Errors and the operations are out of line: the evaluation's own frame stays small, as it is
// on the stack once for every formula node of a reference chain.
[[noreturn, gnu::noinline, gnu::cold]] void evalError(const char* what) {
    throw GenICam::RuntimeException(std::string("Formula evaluation failed: ") + what);
}

[[noreturn, gnu::noinline, gnu::cold]] void unbound(const std::string& name) {
    throw GenICam::RuntimeException("Formula evaluation failed: the name '" + name + "' is not bound");
}

// NaN compares unequal to 0.0 and therefore counts as true.
bool truth(const Number& n) { return n.isFloat ? n.d != 0.0 : n.i != 0; }

Number boolean(bool b) { return Number::ofInt(b ? 1 : 0); }

// C++ leaves shifts by a negative count or by 64 and more undefined, so such counts get a fixed
// result: 0 here, and the sign fill in shiftRight, where -5 >> 64 gives -1.
int64_t shiftLeft(int64_t a, int64_t b) {
    if (b < 0 || b > 63) return 0;
    return s(u(a) << b);
}

int64_t shiftRight(int64_t a, int64_t b) {
    if (b < 0 || b > 63) return a < 0 ? -1 : 0;
    return a >> b;
}

Number power(const Number& a, const Number& b) {
    // Two integers with a non-negative exponent stay integers, wrapping on overflow. Other
    // combinations use std::pow and give a double, so 2 ** -1 is 0.5 even in an integer formula.
    if (!a.isFloat && !b.isFloat && b.i >= 0) {
        uint64_t result = 1, base = u(a.i);
        // Squares the base once per exponent bit and multiplies in the powers whose bit is set:
        // for 2 ** 10 (binary 1010) base runs through 2, 4, 16, 256 and result becomes 4 * 256 =
        // 1024.
        for (int64_t e = b.i; e > 0; e >>= 1) {
            if (e & 1) result *= base;
            base *= base;
        }
        return Number::ofInt(s(result));
    }
    return Number::ofFloat(std::pow(a.asDouble(), b.asDouble()));
}

// Needs at least one argument, which ValueStack::last ensures. Sgn, Neg and Abs keep an integer an
// integer; the other functions return a double, so TRUNC(7) / 2 gives 3.5.
[[gnu::noinline]] Number callFunction(Func f, const Number* args, uint32_t count) {
    const Number& x = args[0];
    const double d = x.asDouble();
    switch (f) {
    case Func::Sgn:
        if (x.isFloat) return Number::ofFloat(d > 0 ? 1.0 : d < 0 ? -1.0 : 0.0);
        return Number::ofInt(x.i > 0 ? 1 : x.i < 0 ? -1 : 0);
    case Func::Neg: return x.isFloat ? Number::ofFloat(-d) : Number::ofInt(s(0 - u(x.i)));
    case Func::Abs: return x.isFloat ? Number::ofFloat(std::fabs(d)) : Number::ofInt(x.i < 0 ? s(0 - u(x.i)) : x.i);
    case Func::Atan: return Number::ofFloat(std::atan(d));
    case Func::Cos: return Number::ofFloat(std::cos(d));
    case Func::Sin: return Number::ofFloat(std::sin(d));
    case Func::Tan: return Number::ofFloat(std::tan(d));
    case Func::Asin: return Number::ofFloat(std::asin(d));
    case Func::Acos: return Number::ofFloat(std::acos(d));
    case Func::Exp: return Number::ofFloat(std::exp(d));
    case Func::Ln: return Number::ofFloat(std::log(d));
    case Func::Lg: return Number::ofFloat(std::log10(d));
    case Func::Sqrt: return Number::ofFloat(std::sqrt(d));
    case Func::Trunc: return Number::ofFloat(std::trunc(d));
    case Func::Floor: return Number::ofFloat(std::floor(d));
    case Func::Ceil: return Number::ofFloat(std::ceil(d));
    case Func::Round: {
        if (count == 2) {
            // ROUND(2.71828, 2) has scale 100: 271.828 rounds to 272 and the result is 2.72.
            // std::round takes halves away from zero.
            const double scale = std::pow(10.0, args[1].asDouble());
            return Number::ofFloat(std::round(d * scale) / scale);
        }
        return Number::ofFloat(std::round(d));
    }
    }
    return x;
}

[[gnu::noinline]] Number unary(Op op, const Number& a) {
    switch (op) {
    case Op::Neg: return a.isFloat ? Number::ofFloat(-a.d) : Number::ofInt(s(0 - u(a.i)));
    case Op::BitNot: return Number::ofInt(~a.asInt());
    default: return a;
    }
}

[[gnu::noinline]] Number binary(Op op, const Number& a, const Number& b) {
    // One double operand is enough to compute in double: 7 / 2 is 3, but 7 / 2.0 is 3.5.
    const bool fl = a.isFloat || b.isFloat;
    switch (op) {
    case Op::Add: return fl ? Number::ofFloat(a.asDouble() + b.asDouble()) : Number::ofInt(s(u(a.i) + u(b.i)));
    case Op::Sub: return fl ? Number::ofFloat(a.asDouble() - b.asDouble()) : Number::ofInt(s(u(a.i) - u(b.i)));
    case Op::Mul: return fl ? Number::ofFloat(a.asDouble() * b.asDouble()) : Number::ofInt(s(u(a.i) * u(b.i)));
    case Op::Div:
        // Dividing doubles by zero gives an infinity or NaN and raises nothing; the check below is
        // for integers, where C++ leaves the division undefined.
        if (fl) return Number::ofFloat(a.asDouble() / b.asDouble());
        if (b.i == 0) evalError("division by zero");
        // The smallest int64_t divided by -1 does not fit the type, so the negation is done
        // unsigned and wraps. Mod singles out -1 for the same reason.
        if (b.i == -1) return Number::ofInt(s(0 - u(a.i)));
        return Number::ofInt(a.i / b.i);
    case Op::Mod:
        if (fl) return Number::ofFloat(std::fmod(a.asDouble(), b.asDouble()));
        if (b.i == 0) evalError("remainder of a division by zero");
        if (b.i == -1) return Number::ofInt(0);
        return Number::ofInt(a.i % b.i);
    case Op::Pow: return power(a, b);
    case Op::Shl: return Number::ofInt(shiftLeft(a.asInt(), b.asInt()));
    case Op::Shr: return Number::ofInt(shiftRight(a.asInt(), b.asInt()));
    // Doubles are truncated first: 6.9 & 3 becomes 6 & 3 = 2.
    case Op::BitAnd: return Number::ofInt(a.asInt() & b.asInt());
    case Op::BitOr: return Number::ofInt(a.asInt() | b.asInt());
    case Op::BitXor: return Number::ofInt(a.asInt() ^ b.asInt());
    case Op::Lt: return boolean(fl ? a.asDouble() < b.asDouble() : a.i < b.i);
    case Op::Gt: return boolean(fl ? a.asDouble() > b.asDouble() : a.i > b.i);
    case Op::Le: return boolean(fl ? a.asDouble() <= b.asDouble() : a.i <= b.i);
    case Op::Ge: return boolean(fl ? a.asDouble() >= b.asDouble() : a.i >= b.i);
    case Op::Eq: return boolean(fl ? a.asDouble() == b.asDouble() : a.i == b.i);
    case Op::Ne: return boolean(fl ? a.asDouble() != b.asDouble() : a.i != b.i);
    default: break;
    }
    evalError("unknown operation");
}

/// The value stack of one evaluation; in floating-point formulas every value it takes is a double.
class ValueStack {
public:
    explicit ValueStack(bool floatMode) : floatMode_(floatMode) {}

    void push(Number v) {
        // In Float mode 7 / 2 reaches binary as 7.0 and 2.0 and gives 3.5. Integers beyond 2^53
        // may lose low bits here.
        if (floatMode_ && !v.isFloat) v = Number::ofFloat(static_cast<double>(v.i));
        values_.push_back(v);
    }
    Number pop() {
        if (values_.empty()) evalError("malformed formula code");
        const Number v = values_.back();
        values_.pop_back();
        return v;
    }
    /// The last count values (the arguments of a call), removed by drop.
    const Number* last(uint32_t count) const {
        // A count of 0 is refused because callFunction reads args[0]. The returned pointer goes
        // into the vector and must not be used after a push or drop.
        if (values_.size() < count || count == 0) evalError("malformed formula code");
        return values_.data() + (values_.size() - count);
    }
    // Does no check of its own; the count must have passed last before.
    void drop(uint32_t count) { values_.resize(values_.size() - count); }
    size_t size() const { return values_.size(); }

private:
    bool floatMode_;
    std::vector<Number> values_;
};

} // namespace

int64_t Number::asInt() const {
    if (!isFloat) return i;
    if (std::isnan(d)) return 0;
    // The constant is 2^63, the first double above the int64_t range. The bounds are tested before
    // the cast, which is undefined for values that do not fit.
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// Defined here because destroying the unique_ptr needs the complete Code type, which the header
// only declares.
Formula::Formula() = default;
Formula::~Formula() = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(Formula&&) noexcept = default;

Formula Formula::parse(const std::string& text) {
    Formula f;
    f.text_ = text;
    f.code_ = std::make_unique<Code>(compileFormula(f.text_, f.names_));
    return f;
}

Number Formula::evaluate(const NameLookup& lookup, Mode mode) const {
    if (!code_ || code_->instrs.empty()) evalError("empty formula");
    const std::vector<Instr>& code = code_->instrs;
    ValueStack stack(mode == Mode::Float);
    // pc already points past the instruction while it runs, so a jump just overwrites it. A target
    // equal to code.size() is valid and ends the loop.
    for (size_t pc = 0; pc < code.size();) {
        const Instr& in = code[pc++];
        switch (in.op) {
        case Op::Number: stack.push(in.value); break;
        case Op::Name: {
            const std::string& name = names_[in.target];
            Number value;
            // The lookup comes first, so a bound PI or E hides the constant.
            if (lookup(name, value)) stack.push(value);
            else if (name == "PI") stack.push(Number::ofFloat(M_PI));
            else if (name == "E") stack.push(Number::ofFloat(M_E));
            else unbound(name);
            break;
        }
        case Op::Neg:
        case Op::Plus:
        case Op::BitNot: stack.push(unary(in.op, stack.pop())); break;
        case Op::Jump: pc = in.target; break;
        case Op::JumpIfFalse:
            if (!truth(stack.pop())) pc = in.target;
            break;
        case Op::AndJump:
        case Op::OrJump: {
            const bool left = truth(stack.pop());
            // True for AndJump with a false left operand and OrJump with a true one. Otherwise the
            // left value is already popped and the right operand's code follows.
            if (left == (in.op == Op::OrJump)) {
                stack.push(boolean(left));
                pc = in.target;
            }
            break;
        }
        case Op::ToBool: stack.push(boolean(truth(stack.pop()))); break;
        case Op::Call: {
            // The result is computed before drop because the arguments still live on the stack.
            const Number result = callFunction(in.func, stack.last(in.count), in.count);
            stack.drop(in.count);
            stack.push(result);
            break;
        }
        default: {
            // The right operand was pushed last, so it comes off first; swapping the two pops
            // would turn 5 - 3 into 3 - 5.
            const Number b = stack.pop();
            const Number a = stack.pop();
            stack.push(binary(in.op, a, b));
            break;
        }
        }
    }
    if (stack.size() != 1) evalError("malformed formula code");
    return stack.pop();
}

} // namespace impl
} // namespace GenApi
