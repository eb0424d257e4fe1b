// Compiles a formula text with an operator stack (no recursion, so that the nesting a document may
// use is bounded by a limit of its own and not by the stack of the calling thread).

#include "formula/FormulaCode.h"
#include "formula/FormulaLexer.h"

#include <algorithm>

namespace GenApi {
namespace impl {

namespace {

/// Open parentheses, function calls, conditionals and operators waiting for their right operand.
constexpr size_t kMaxNesting = 10000;

// Lower than every entry of kBinary, so the whole condition is complete before a '?': a > b ? x :
// y tests a > b.
constexpr int kCondPrec = 0;
// Higher than every entry of kBinary, ** included, so -2 ** 2 is (-2) ** 2 = 4.
constexpr int kUnaryPrec = 12;

struct BinaryInfo {
    const char* text;
    Op op;
    int prec;
};

// From the loosest to the tightest binding; && and || are compiled into jumps.
const BinaryInfo kBinary[] = {
    {"||", Op::OrJump, 1},  {"&&", Op::AndJump, 2}, {"|", Op::BitOr, 3}, {"^", Op::BitXor, 4}, {"&", Op::BitAnd, 5},
    {"=", Op::Eq, 6},       {"<>", Op::Ne, 6},      {"<", Op::Lt, 7},    {">", Op::Gt, 7},     {"<=", Op::Le, 7},
    {">=", Op::Ge, 7},      {"<<", Op::Shl, 8},     {">>", Op::Shr, 8},  {"+", Op::Add, 9},    {"-", Op::Sub, 9},
    {"*", Op::Mul, 10},     {"/", Op::Div, 10},     {"%", Op::Mod, 10},  {"**", Op::Pow, 11},
};

// There is no minimum to store: takeOperand refuses an empty argument list, so a call has at least
// one argument.
struct FuncInfo {
    const char* name;
    Func func;
    uint32_t maxArgs;
};

// Names are compared exactly, so lower-case spellings are unknown functions.
const FuncInfo kFunctions[] = {
    {"SGN", Func::Sgn, 1},     {"NEG", Func::Neg, 1},     {"ATAN", Func::Atan, 1},   {"COS", Func::Cos, 1},
    {"SIN", Func::Sin, 1},     {"TAN", Func::Tan, 1},     {"ABS", Func::Abs, 1},     {"EXP", Func::Exp, 1},
    {"LN", Func::Ln, 1},       {"LG", Func::Lg, 1},       {"SQRT", Func::Sqrt, 1},   {"TRUNC", Func::Trunc, 1},
    {"FLOOR", Func::Floor, 1}, {"CEIL", Func::Ceil, 1},   {"ROUND", Func::Round, 2}, {"ASIN", Func::Asin, 1},
    {"ACOS", Func::Acos, 1},
};

/// An entry of the operator stack.
struct Pending {
    // Binary, Unary and Logic entries are completed by precedence. Paren, Call and a Cond still
    // lacking its ':' act as barriers that only their own token removes or advances.
    enum class Kind { Binary, Unary, Logic, Paren, Call, Cond } kind;
    Op op = Op::Add;
    int prec = 0;
    const FuncInfo* func = nullptr; // Call
    uint32_t args = 0;              // Call: arguments completed
    // For Cond this is the JumpIfFalse up to the ':' and the Jump over the false branch after it.
    size_t jump = 0;                // Logic, Cond: the instruction to patch
    bool afterColon = false;        // Cond
};

// Operands are emitted as they are read, while operators wait on stack_ until a looser operator or
// a closing token completes them: 1 + 2 * 3 becomes 1, 2, 3, Mul, Add. An object serves for one
// run, which moves code_ out.
class Compiler {
public:
    Compiler(const std::string& text, std::vector<std::string>& names) : lex_(text), names_(names) {}

    Formula::Code run() {
        tok_ = lex_.next();
        // This flag tells the two meanings of '-' apart: in 1 - -2 the first is met with the flag
        // false and subtracts, the second with it true and negates.
        bool operand = true; // an operand is expected next
        for (;;) {
            if (operand) {
                // takeOperand moves tok_ on by itself, so the shared advance at the end of the
                // loop must be skipped.
                operand = takeOperand();
                continue;
            }
            switch (tok_.kind) {
            case Tok::Op: binaryOperator(); operand = true; break;
            case Tok::Question: question(); operand = true; break;
            case Tok::Colon: colon(); operand = true; break;
            case Tok::Comma: comma(); operand = true; break;
            // The flag stays false because a closed group is a complete operand, and an operator
            // or closing token has to follow.
            case Tok::RParen: closeParen(); break;
            case Tok::End: finish(); return std::move(code_);
            default: lex_.fail("unexpected '" + tok_.text + "'", tok_);
            }
            tok_ = lex_.next();
        }
    }

private:
    // Returns an index and not a reference, since later instructions may reallocate the vector
    // before a jump is patched.
    size_t emit(Op op) {
        Instr in;
        in.op = op;
        code_.instrs.push_back(in);
        return code_.instrs.size() - 1;
    }

    void push(Pending p) {
        if (stack_.size() >= kMaxNesting)
            lex_.fail("expression nested deeper than " + std::to_string(kMaxNesting) + " levels", tok_);
        stack_.push_back(p);
    }

    /// Handles the token where an operand is expected; true while an operand is still expected.
    bool takeOperand() {
        switch (tok_.kind) {
        case Tok::Number: {
            code_.instrs[emit(Op::Number)].value = tok_.value;
            tok_ = lex_.next();
            return false;
        }
        case Tok::Name: {
            const Token name = tok_;
            // The token after the name decides: with '(' it is a call, otherwise a variable, even
            // if it is spelled like a function.
            tok_ = lex_.next();
            if (tok_.kind == Tok::LParen) {
                const FuncInfo* info = nullptr;
                for (const FuncInfo& f : kFunctions)
                    if (name.text == f.name) info = &f;
                if (!info) lex_.fail("unknown function '" + name.text + "'", tok_);
                Pending p{Pending::Kind::Call};
                p.func = info;
                push(p);
                tok_ = lex_.next();
                return true;
            }
            // Repeated names share one entry: a + b + a gives the names a, b and the targets 0, 1,
            // 0.
            auto it = std::find(names_.begin(), names_.end(), name.text);
            if (it == names_.end()) it = names_.insert(names_.end(), name.text);
            code_.instrs[emit(Op::Name)].target = static_cast<size_t>(it - names_.begin());
            return false;
        }
        case Tok::LParen:
            push(Pending{Pending::Kind::Paren});
            tok_ = lex_.next();
            return true;
        case Tok::Op:
            // A prefix operator is pushed without completing anything, because its operand is
            // still ahead; in 2 ** -1 the ** keeps waiting below the negation.
            if (tok_.text == "-" || tok_.text == "+" || tok_.text == "~") {
                Pending p{Pending::Kind::Unary};
                p.op = tok_.text == "-" ? Op::Neg : tok_.text == "+" ? Op::Plus : Op::BitNot;
                p.prec = kUnaryPrec;
                push(p);
                tok_ = lex_.next();
                return true;
            }
            break;
        case Tok::RParen:
            // Catches SIN(). After a comma, as in ROUND(1,), args is 1 and the general message
            // below applies.
            if (!stack_.empty() && stack_.back().kind == Pending::Kind::Call && stack_.back().args == 0)
                lex_.fail(std::string("wrong number of arguments for ") + stack_.back().func->name, tok_);
            break;
        default: break;
        }
        lex_.fail("unexpected '" + tok_.text + "'", tok_);
    }

    /// Completes the operator on top of the stack.
    void reduce() {
        const Pending p = stack_.back();
        stack_.pop_back();
        switch (p.kind) {
        case Pending::Kind::Binary:
        case Pending::Kind::Unary: emit(p.op); break;
        case Pending::Kind::Logic:
            // ToBool runs only when the right operand was evaluated; the short cut has already
            // pushed 0 or 1 and lands behind it. For a && b the code is a, AndJump, b, ToBool at 0
            // to 3, with target 4.
            emit(Op::ToBool);
            code_.instrs[p.jump].target = code_.instrs.size();
            break;
        case Pending::Kind::Cond: code_.instrs[p.jump].target = code_.instrs.size(); break;
        default: break;
        }
    }

    static bool isOperator(const Pending& p) {
        return p.kind == Pending::Kind::Binary || p.kind == Pending::Kind::Unary || p.kind == Pending::Kind::Logic;
    }

    /// Completes the operators that bind tighter than an operator of that precedence.
    void reduceFor(int prec, bool rightAssociative) {
        // With equal precedence, 8 - 3 - 2 completes the first subtraction and gives 3, while 2 **
        // 3 ** 2 leaves the first ** waiting and gives 2 ** 9 = 512.
        while (!stack_.empty() && isOperator(stack_.back()) &&
               (stack_.back().prec > prec || (stack_.back().prec == prec && !rightAssociative)))
            reduce();
    }

    /// Completes everything down to the innermost parenthesis, call or unfinished conditional;
    /// completed conditionals (after their ':') are completed too.
    void reduceGroup() {
        // One closing token may complete several conditionals: the end of a ? b : c ? d : e
        // finishes the inner one, then the outer one.
        while (!stack_.empty() && (isOperator(stack_.back()) ||
                                   (stack_.back().kind == Pending::Kind::Cond && stack_.back().afterColon)))
            reduce();
    }

    void binaryOperator() {
        const BinaryInfo* info = nullptr;
        for (const BinaryInfo& b : kBinary)
            if (tok_.text == b.text) info = &b;
        if (!info) lex_.fail("unexpected '" + tok_.text + "'", tok_);
        const bool right = info->op == Op::Pow;
        // Must come before the emit below, so that the left operand's code is complete when
        // AndJump or OrJump is placed behind it.
        reduceFor(info->prec, right);
        Pending p{Pending::Kind::Binary};
        p.op = info->op;
        p.prec = info->prec;
        if (info->op == Op::AndJump || info->op == Op::OrJump) {
            p.kind = Pending::Kind::Logic;
            p.jump = emit(info->op);
        }
        push(p);
    }

    void question() {
        // Conditionals are not operators for reduceFor, so one whose ':' has passed stays open and
        // a following '?' nests in its false branch.
        reduceFor(kCondPrec, true);
        Pending p{Pending::Kind::Cond};
        p.jump = emit(Op::JumpIfFalse);
        push(p);
    }

    void colon() {
        reduceGroup();
        if (stack_.empty() || stack_.back().kind != Pending::Kind::Cond) lex_.fail("unexpected ':'", tok_);
        Pending& cond = stack_.back();
        // For 1 ? 2 : 3 the code is 1, JumpIfFalse, 2, Jump, 3 at 0 to 4. JumpIfFalse gets target
        // 4, just behind this Jump, and the Jump gets 5 when the conditional is completed.
        const size_t jump = emit(Op::Jump);
        code_.instrs[cond.jump].target = code_.instrs.size();
        cond.jump = jump;
        cond.afterColon = true;
    }

    /// After reduceGroup: an unfinished conditional on top lacks its ':'.
    void requireNoOpenCond() {
        if (!stack_.empty() && stack_.back().kind == Pending::Kind::Cond)
            lex_.fail("expected ':' but found '" + tok_.text + "'", tok_);
    }

    void comma() {
        reduceGroup();
        requireNoOpenCond();
        // The innermost open entry must be the call itself, so the comma in ROUND((1, 2)) is
        // refused.
        if (stack_.empty() || stack_.back().kind != Pending::Kind::Call) lex_.fail("unexpected ','", tok_);
        ++stack_.back().args;
    }

    void closeParen() {
        reduceGroup();
        requireNoOpenCond();
        if (stack_.empty()) lex_.fail("unexpected ')'", tok_);
        const Pending p = stack_.back();
        stack_.pop_back();
        if (p.kind == Pending::Kind::Paren) return;
        // args has counted the commas, and the last argument ends here without one: ROUND(x, 2)
        // gives 1 + 1 = 2.
        const uint32_t args = p.args + 1;
        if (args > p.func->maxArgs) lex_.fail(std::string("wrong number of arguments for ") + p.func->name, tok_);
        const size_t call = emit(Op::Call);
        code_.instrs[call].func = p.func->func;
        code_.instrs[call].count = args;
    }

    void finish() {
        reduceGroup();
        requireNoOpenCond();
        // What can still be on the stack here is a parenthesis or a call that was never closed.
        if (!stack_.empty()) lex_.fail("expected ')' but found 'end of formula'", tok_);
    }

    FormulaLexer lex_;
    // Refers to the caller's vector, which has to outlive the compiler.
    std::vector<std::string>& names_;
    Token tok_;
    std::vector<Pending> stack_;
    Formula::Code code_;
};

} // namespace

// Names are appended to the vector passed in, and the Name instructions index into it, so its
// order must not change afterwards.
Formula::Code compileFormula(const std::string& text, std::vector<std::string>& names) {
    return Compiler(text, names).run();
}

} // namespace impl
} // namespace GenApi
