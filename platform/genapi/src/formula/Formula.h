#pragma once
// GenICam formulas: compiled into a small stack machine and evaluated with integer or
// floating-point values.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GenApi {
namespace impl {

/// A formula value: a 64-bit integer or a double.
struct Number {
    bool isFloat = false;
    int64_t i = 0;
    double d = 0.0;

    static Number ofInt(int64_t v) { Number n; n.i = v; return n; }
    static Number ofFloat(double v) { Number n; n.isFloat = true; n.d = v; return n; }
    double asDouble() const { return isFloat ? d : static_cast<double>(i); }
    /// Truncates a double toward zero; NaN gives 0, values beyond the range saturate.
    int64_t asInt() const;
};

/// Value of a name in a formula; false when the name is not bound (PI and E are the fallback).
using NameLookup = std::function<bool(const std::string& name, Number& value)>;

class Formula {
public:
    Formula();
    ~Formula();
    Formula(Formula&&) noexcept;
    Formula& operator=(Formula&&) noexcept;

    /// Parses the text; raises LogicalErrorException naming the problem and its position.
    static Formula parse(const std::string& text);

    bool empty() const { return code_ == nullptr; }
    const std::string& text() const { return text_; }
    /// Names the formula uses (variables, constants, sub-expressions), PI and E included.
    const std::vector<std::string>& names() const { return names_; }

    /// Integer formulas use typed arithmetic: integers stay integers (integer division, exact 64-bit
    /// values) unless a floating-point value takes part. Floating-point formulas compute every
    /// operation in double precision (bit operations on the truncated operands).
    enum class Mode { Integer, Float };

    Number evaluate(const NameLookup& lookup, Mode mode) const;
    int64_t evaluateInt(const NameLookup& lookup) const { return evaluate(lookup, Mode::Integer).asInt(); }
    double evaluateFloat(const NameLookup& lookup) const { return evaluate(lookup, Mode::Float).asDouble(); }

    struct Code;

private:
    std::string text_;
    std::unique_ptr<Code> code_;
    std::vector<std::string> names_;
};

} // namespace impl
} // namespace GenApi
