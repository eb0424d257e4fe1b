#include "formula/Formula.h"

#include <GenICam/GCException.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace GenApi {
namespace impl {

namespace {

// Bounds of parentheses, signs and conditionals nested in each other (each level costs several
// parser frames) and of the depth of the formula tree (one evaluation frame per level).
constexpr int kMaxNesting = 64;
constexpr int kMaxDepth = 400;

enum class Op {
    Number, Name, Neg, Plus, BitNot, Add, Sub, Mul, Div, Mod, Pow, Shl, Shr, Lt, Gt, Le, Ge, Eq, Ne,
    BitAnd, BitXor, BitOr, And, Or, Cond, Call
};

enum class Func { Sgn, Neg, Atan, Cos, Sin, Tan, Abs, Exp, Ln, Lg, Sqrt, Trunc, Floor, Ceil, Round, Asin, Acos };

struct FuncInfo {
    const char* name;
    Func func;
};

const FuncInfo kFunctions[] = {
    {"SGN", Func::Sgn},     {"NEG", Func::Neg},     {"ATAN", Func::Atan},   {"COS", Func::Cos},
    {"SIN", Func::Sin},     {"TAN", Func::Tan},     {"ABS", Func::Abs},     {"EXP", Func::Exp},
    {"LN", Func::Ln},       {"LG", Func::Lg},       {"SQRT", Func::Sqrt},   {"TRUNC", Func::Trunc},
    {"FLOOR", Func::Floor}, {"CEIL", Func::Ceil},   {"ROUND", Func::Round}, {"ASIN", Func::Asin},
    {"ACOS", Func::Acos},
};

uint64_t u(int64_t v) { return static_cast<uint64_t>(v); }
int64_t s(uint64_t v) { return static_cast<int64_t>(v); }

[[noreturn]] void evalError(const std::string& what) {
    throw GenICam::RuntimeException("Formula evaluation failed: " + what);
}

} // namespace

struct Formula::Node {
    Op op = Op::Number;
    Number value;
    std::string name;
    Func func = Func::Abs;
    std::vector<std::unique_ptr<Node>> args;
    int depth = 1;
};

int64_t Number::asInt() const {
    if (!isFloat) return i;
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

namespace {

using NodePtr = std::unique_ptr<Formula::Node>;

enum class Tok { End, Number, Name, Op, LParen, RParen, Comma, Question, Colon };

struct Token {
    Tok kind = Tok::End;
    std::string text;
    Number value;
    size_t pos = 0;
};

class Parser {
public:
    Parser(const std::string& text, std::vector<std::string>& names) : text_(text), names_(names) { next(); }

    NodePtr parseAll() {
        NodePtr n = parseCond(0);
        if (tok_.kind != Tok::End) fail("unexpected '" + tok_.text + "'");
        return n;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw GenICam::LogicalErrorException("Syntax error in formula '" + text_ + "': " + what + " at position " +
                                             std::to_string(tok_.pos));
    }

    void next() {
        size_t p = pos_;
        while (p < text_.size() && std::isspace(static_cast<unsigned char>(text_[p]))) ++p;
        tok_ = Token();
        tok_.pos = p;
        if (p >= text_.size()) {
            pos_ = p;
            tok_.text = "end of formula";
            return;
        }
        const char c = text_[p];
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && p + 1 < text_.size() &&
                                                             std::isdigit(static_cast<unsigned char>(text_[p + 1])))) {
            lexNumber(p);
            return;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t e = p;
            while (e < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[e])) || text_[e] == '_')) ++e;
            tok_.kind = Tok::Name;
            tok_.text = text_.substr(p, e - p);
            pos_ = e;
            return;
        }
        static const char* const kOps[] = {"**", "<<", ">>", "<=", ">=", "<>", "&&", "||", "+", "-", "*", "/",
                                           "%",  "&",  "|",  "^",  "~",  "<",  ">",  "="};
        for (const char* op : kOps) {
            const size_t len = std::char_traits<char>::length(op);
            if (text_.compare(p, len, op) == 0) {
                tok_.kind = Tok::Op;
                tok_.text = op;
                pos_ = p + len;
                return;
            }
        }
        tok_.text = std::string(1, c);
        pos_ = p + 1;
        switch (c) {
        case '(': tok_.kind = Tok::LParen; return;
        case ')': tok_.kind = Tok::RParen; return;
        case ',': tok_.kind = Tok::Comma; return;
        case '?': tok_.kind = Tok::Question; return;
        case ':': tok_.kind = Tok::Colon; return;
        default: fail("unexpected character '" + tok_.text + "'");
        }
    }

    void lexNumber(size_t p) {
        tok_.kind = Tok::Number;
        if (text_[p] == '0' && p + 1 < text_.size() && (text_[p + 1] == 'x' || text_[p + 1] == 'X')) {
            size_t e = p + 2;
            uint64_t v = 0;
            while (e < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[e]))) {
                if (e - (p + 2) >= 16) fail("hexadecimal number too long");
                const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[e])));
                v = v * 16 + static_cast<uint64_t>(h <= '9' ? h - '0' : h - 'a' + 10);
                ++e;
            }
            if (e == p + 2) fail("hexadecimal number without digits");
            tok_.text = text_.substr(p, e - p);
            tok_.value = Number::ofInt(s(v));
            pos_ = e;
            return;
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
            if (x < text_.size() && std::isdigit(static_cast<unsigned char>(text_[x]))) {
                isFloat = true;
                e = x;
                while (e < text_.size() && std::isdigit(static_cast<unsigned char>(text_[e]))) ++e;
            }
        }
        tok_.text = text_.substr(p, e - p);
        pos_ = e;
        if (isFloat) {
            tok_.value = Number::ofFloat(std::strtod(tok_.text.c_str(), nullptr));
            return;
        }
        uint64_t v = 0;
        for (char d : tok_.text) {
            const uint64_t digit = static_cast<uint64_t>(d - '0');
            if (v > (std::numeric_limits<uint64_t>::max() - digit) / 10) fail("number too large");
            v = v * 10 + digit;
        }
        tok_.value = Number::ofInt(s(v));
    }

    bool isOp(const char* op) const { return tok_.kind == Tok::Op && tok_.text == op; }

    NodePtr make(Op op, NodePtr a = nullptr, NodePtr b = nullptr, NodePtr c = nullptr) {
        auto n = std::make_unique<Formula::Node>();
        n->op = op;
        int depth = 0;
        for (NodePtr* arg : {&a, &b, &c}) {
            if (*arg) {
                depth = std::max(depth, (*arg)->depth);
                n->args.push_back(std::move(*arg));
            }
        }
        n->depth = depth + 1;
        if (n->depth > kMaxDepth) fail("expression nested too deeply");
        return n;
    }

    void enter(int level) {
        if (level > kMaxNesting) fail("expression nested too deeply");
    }

    NodePtr parseCond(int level) {
        enter(level);
        NodePtr c = parseBinary(0, level);
        if (tok_.kind != Tok::Question) return c;
        next();
        NodePtr a = parseCond(level + 1);
        if (tok_.kind != Tok::Colon) fail("expected ':' but found '" + tok_.text + "'");
        next();
        NodePtr b = parseCond(level + 1);
        return make(Op::Cond, std::move(c), std::move(a), std::move(b));
    }

    // Binary operator levels from the loosest to the tightest binding.
    NodePtr parseBinary(int prec, int level) {
        struct Level {
            std::vector<std::pair<const char*, Op>> ops;
        };
        static const Level kLevels[] = {
            {{{"||", Op::Or}}},
            {{{"&&", Op::And}}},
            {{{"|", Op::BitOr}}},
            {{{"^", Op::BitXor}}},
            {{{"&", Op::BitAnd}}},
            {{{"=", Op::Eq}, {"<>", Op::Ne}}},
            {{{"<", Op::Lt}, {">", Op::Gt}, {"<=", Op::Le}, {">=", Op::Ge}}},
            {{{"<<", Op::Shl}, {">>", Op::Shr}}},
            {{{"+", Op::Add}, {"-", Op::Sub}}},
            {{{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}}},
        };
        constexpr int kNumLevels = static_cast<int>(sizeof(kLevels) / sizeof(kLevels[0]));
        if (prec == kNumLevels) return parsePower(level);
        NodePtr left = parseBinary(prec + 1, level);
        for (;;) {
            const Op* found = nullptr;
            if (tok_.kind == Tok::Op) {
                for (const auto& entry : kLevels[prec].ops) {
                    if (tok_.text == entry.first) found = &entry.second;
                }
            }
            if (!found) return left;
            const Op op = *found;
            next();
            NodePtr right = parseBinary(prec + 1, level);
            left = make(op, std::move(left), std::move(right));
        }
    }

    NodePtr parsePower(int level) {
        NodePtr base = parseUnary(level);
        if (!isOp("**")) return base;
        next();
        NodePtr exponent = parsePowerOperand(level + 1);
        return make(Op::Pow, std::move(base), std::move(exponent));
    }

    // Right operand of '**': right-associative, may carry a sign.
    NodePtr parsePowerOperand(int level) {
        enter(level);
        return parsePower(level);
    }

    NodePtr parseUnary(int level) {
        enter(level);
        if (isOp("-") || isOp("+") || isOp("~")) {
            const Op op = isOp("-") ? Op::Neg : isOp("+") ? Op::Plus : Op::BitNot;
            next();
            return make(op, parseUnary(level + 1));
        }
        return parsePrimary(level);
    }

    NodePtr parsePrimary(int level) {
        if (tok_.kind == Tok::Number) {
            auto n = make(Op::Number);
            n->value = tok_.value;
            next();
            return n;
        }
        if (tok_.kind == Tok::LParen) {
            next();
            NodePtr inner = parseCond(level + 1);
            if (tok_.kind != Tok::RParen) fail("expected ')' but found '" + tok_.text + "'");
            next();
            return inner;
        }
        if (tok_.kind == Tok::Name) {
            const std::string name = tok_.text;
            next();
            if (tok_.kind == Tok::LParen) return parseCall(name, level);
            auto n = make(Op::Name);
            n->name = name;
            if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
            return n;
        }
        fail("unexpected '" + tok_.text + "'");
    }

    NodePtr parseCall(const std::string& name, int level) {
        const FuncInfo* info = nullptr;
        for (const FuncInfo& f : kFunctions) {
            if (name == f.name) info = &f;
        }
        if (!info) fail("unknown function '" + name + "'");
        next();
        std::vector<NodePtr> args;
        if (tok_.kind != Tok::RParen) {
            for (;;) {
                args.push_back(parseCond(level + 1));
                if (tok_.kind != Tok::Comma) break;
                next();
            }
        }
        if (tok_.kind != Tok::RParen) fail("expected ')' but found '" + tok_.text + "'");
        const size_t maxArgs = info->func == Func::Round ? 2 : 1;
        if (args.empty() || args.size() > maxArgs)
            fail("wrong number of arguments for " + name);
        next();
        auto n = make(Op::Call);
        n->func = info->func;
        for (auto& a : args) {
            n->depth = std::max(n->depth, a->depth + 1);
            n->args.push_back(std::move(a));
        }
        return n;
    }

    const std::string& text_;
    std::vector<std::string>& names_;
    size_t pos_ = 0;
    Token tok_;
};

bool truth(const Number& n) { return n.isFloat ? n.d != 0.0 : n.i != 0; }

Number boolean(bool b) { return Number::ofInt(b ? 1 : 0); }

int64_t shiftLeft(int64_t a, int64_t b) {
    if (b < 0 || b > 63) return 0;
    return s(u(a) << b);
}

int64_t shiftRight(int64_t a, int64_t b) {
    if (b < 0 || b > 63) return a < 0 ? -1 : 0;
    return a >> b;
}

Number power(const Number& a, const Number& b) {
    if (!a.isFloat && !b.isFloat && b.i >= 0) {
        uint64_t result = 1, base = u(a.i);
        for (int64_t e = b.i; e > 0; e >>= 1) {
            if (e & 1) result *= base;
            base *= base;
        }
        return Number::ofInt(s(result));
    }
    return Number::ofFloat(std::pow(a.asDouble(), b.asDouble()));
}

Number callFunction(Func f, const std::vector<Number>& args) {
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
        if (args.size() == 2) {
            const double scale = std::pow(10.0, args[1].asDouble());
            return Number::ofFloat(std::round(d * scale) / scale);
        }
        return Number::ofFloat(std::round(d));
    }
    }
    return x;
}

Number evalTyped(const Formula::Node& n, const NameLookup& lookup, bool floatMode);

Number eval(const Formula::Node& n, const NameLookup& lookup, bool floatMode) {
    Number r = evalTyped(n, lookup, floatMode);
    if (floatMode && !r.isFloat) r = Number::ofFloat(static_cast<double>(r.i));
    return r;
}

Number evalTyped(const Formula::Node& n, const NameLookup& lookup, bool floatMode) {
    auto arg = [&](size_t i) { return eval(*n.args[i], lookup, floatMode); };
    switch (n.op) {
    case Op::Number: return n.value;
    case Op::Name: {
        Number value;
        if (lookup(n.name, value)) return value;
        if (n.name == "PI") return Number::ofFloat(M_PI);
        if (n.name == "E") return Number::ofFloat(M_E);
        evalError("the name '" + n.name + "' is not bound");
    }
    case Op::Neg: {
        const Number a = arg(0);
        return a.isFloat ? Number::ofFloat(-a.d) : Number::ofInt(s(0 - u(a.i)));
    }
    case Op::Plus: return arg(0);
    case Op::BitNot: return Number::ofInt(~arg(0).asInt());
    case Op::Cond: return truth(arg(0)) ? arg(1) : arg(2);
    case Op::And: return boolean(truth(arg(0)) && truth(arg(1)));
    case Op::Or: return boolean(truth(arg(0)) || truth(arg(1)));
    case Op::Call: {
        std::vector<Number> values;
        for (size_t i = 0; i < n.args.size(); ++i) values.push_back(arg(i));
        return callFunction(n.func, values);
    }
    default: break;
    }
    const Number a = arg(0);
    const Number b = arg(1);
    const bool fl = a.isFloat || b.isFloat;
    switch (n.op) {
    case Op::Add: return fl ? Number::ofFloat(a.asDouble() + b.asDouble()) : Number::ofInt(s(u(a.i) + u(b.i)));
    case Op::Sub: return fl ? Number::ofFloat(a.asDouble() - b.asDouble()) : Number::ofInt(s(u(a.i) - u(b.i)));
    case Op::Mul: return fl ? Number::ofFloat(a.asDouble() * b.asDouble()) : Number::ofInt(s(u(a.i) * u(b.i)));
    case Op::Div:
        if (fl) return Number::ofFloat(a.asDouble() / b.asDouble());
        if (b.i == 0) evalError("division by zero");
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

} // namespace

Formula::Formula() = default;
Formula::~Formula() = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(Formula&&) noexcept = default;

Formula Formula::parse(const std::string& text) {
    Formula f;
    f.text_ = text;
    Parser parser(f.text_, f.names_);
    f.root_ = parser.parseAll();
    return f;
}

Number Formula::evaluate(const NameLookup& lookup, Mode mode) const {
    if (!root_) evalError("empty formula");
    return eval(*root_, lookup, mode == Mode::Float);
}

} // namespace impl
} // namespace GenApi
