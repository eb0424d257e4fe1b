#pragma once
// The names a formula node binds: pVariable (other nodes), Constant and Expression (sub-formulas).

#include "core/Links.h"
#include "core/Props.h"
#include "formula/Formula.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace GenApi {
namespace impl {

class LoadContext;
class NodeBase;

class FormulaVariables {
public:
    /// integerVariables: the variables enter the formula as integers (truncated toward zero), as
    /// those of an IntSwissKnife do.
    void load(NodeBase& owner, const Props& props, LoadContext& ctx, bool integerVariables = false);
    /// Parses a formula of the node; every name it uses must be bound here or be one of the extra names.
    Formula parse(const std::string& text, const std::vector<std::string>& extraNames) const;

    /// True when every variable can be read now: a formula node is not available while one of its
    /// variables is not (whether the formula would use it now or not).
    bool readable() const;

    /// Evaluates with the bound names plus the extra values (TO, FROM of converters).
    Number evaluate(const Formula& formula, Formula::Mode mode, bool ignoreCache,
                    const std::map<std::string, Number>& extra = {}) const;

private:
    struct Variable {
        std::string name;
        Ref ref;
    };
    struct Expression {
        Formula formula;
        mutable bool busy = false; // being evaluated (a use of itself is a cycle)
    };
    void check(const Formula& f, const std::vector<std::string>& extraNames) const;
    [[gnu::noinline]] Number evaluateExpression(const std::string& name, const Expression& e, Formula::Mode mode,
                                                bool ignoreCache, const std::map<std::string, Number>& extra) const;
    bool lookup(const std::string& name, Formula::Mode mode, bool ignoreCache,
                const std::map<std::string, Number>& extra, Number& value) const;

    NodeBase* owner_ = nullptr;
    bool integerVariables_ = false;
    std::deque<Variable> variables_;
    std::map<std::string, Number> constants_;
    std::map<std::string, Expression> expressions_;
};

} // namespace impl
} // namespace GenApi
