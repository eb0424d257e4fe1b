/*
 * Binds the names used in a node's formulas to values and evaluates the formulas with them. load
 * must run first, since parse checks each name against what it collected, and evaluation also
 * needs the references resolved. Evaluation passes lookup to the formula as a callback; a name
 * that stands for an Expression leads back into evaluate, so sub-formulas nest by recursion.
 */
#include "core/FormulaVariables.h"

#include "core/LoadContext.h"
#include "core/NodeBase.h"
#include "core/Parse.h"
#include "core/ValueAccess.h"

#include <algorithm>

namespace GenApi {
namespace impl {

// A repeated Constant or Expression name replaces the earlier one, while for a repeated pVariable
// name lookup finds the first.
void FormulaVariables::load(NodeBase& owner, const Props& props, LoadContext& ctx, bool integerVariables) {
    owner_ = &owner;
    integerVariables_ = integerVariables;
    for (pugi::xml_node c : props.all("pVariable")) {
        const std::string name = c.attribute("Name").value();
        if (name.empty()) throw GenICam::LogicalErrorException("Node '" + owner.name() + "': pVariable without Name");
        variables_.push_back(Variable{name, Ref{Props::trimmed(c), nullptr}});
        // The context keeps the address of this ref until it resolves it; push_back on a deque
        // leaves earlier elements in place, where a vector could move them.
        ctx.link(&owner, variables_.back().ref, LinkKind::Value);
    }
    for (pugi::xml_node c : props.all("Constant")) {
        const std::string name = c.attribute("Name").value();
        const std::string text = Props::trimmed(c);
        int64_t i = 0;
        double d = 0;
        // Integer is tried first so that 5 stays an integer; 0.5 fails there and becomes a float.
        if (tryParseInt(text, i)) constants_[name] = Number::ofInt(i);
        else if (tryParseFloat(text, d)) constants_[name] = Number::ofFloat(d);
        else throw GenICam::LogicalErrorException("Node '" + owner.name() + "': constant " + name + " holds no number: '" + text + "'");
    }
    for (pugi::xml_node c : props.all("Expression"))
        expressions_[c.attribute("Name").value()].formula = Formula::parse(Props::trimmed(c));
}

// Finds unknown names while the document loads instead of at the first evaluation. PI and E are
// accepted although nothing here binds them.
void FormulaVariables::check(const Formula& f, const std::vector<std::string>& extraNames) const {
    for (const std::string& n : f.names()) {
        const bool bound = n == "PI" || n == "E" || constants_.count(n) || expressions_.count(n) ||
                           std::find(extraNames.begin(), extraNames.end(), n) != extraNames.end() ||
                           std::any_of(variables_.begin(), variables_.end(), [&](const Variable& v) { return v.name == n; });
        if (!bound)
            throw GenICam::LogicalErrorException("Node '" + owner_->name() + "': formula '" + f.text() +
                                                 "' uses the unknown name '" + n + "'");
    }
}

bool FormulaVariables::readable() const {
    for (const Variable& v : variables_)
        if (!isReadable(v.ref.node)) return false;
    return true;
}

Formula FormulaVariables::parse(const std::string& text, const std::vector<std::string>& extraNames) const {
    Formula f = Formula::parse(text);
    check(f, extraNames);
    // Sub-formulas receive the extra values as well, so they are checked with the same extra
    // names.
    for (const auto& e : expressions_) check(e.second.formula, extraNames);
    return f;
}

// Searches the extra values, variables, constants and expressions in that order, so an extra value
// hides any other binding of its name. Returns false when nothing matches.
bool FormulaVariables::lookup(const std::string& name, Formula::Mode mode, bool ignoreCache,
                              const std::map<std::string, Number>& extra, Number& value) const {
    auto x = extra.find(name);
    if (x != extra.end()) {
        value = x->second;
        return true;
    }
    for (const Variable& v : variables_) {
        if (v.name == name) {
            value = readNumber(v.ref.node, ignoreCache);
            // A float variable of 2.7 enters as 2, and -2.7 as -2.
            if (integerVariables_ && value.isFloat) value = Number::ofInt(value.asInt());
            return true;
        }
    }
    auto c = constants_.find(name);
    if (c != constants_.end()) {
        value = c->second;
        return true;
    }
    auto e = expressions_.find(name);
    if (e == expressions_.end()) return false;
    value = evaluateExpression(e->first, e->second, mode, ignoreCache, extra);
    return true;
}

Number FormulaVariables::evaluateExpression(const std::string& name, const Expression& e, Formula::Mode mode,
                                            bool ignoreCache, const std::map<std::string, Number>& extra) const {
    // If A uses B and B uses A, evaluating A marks both busy, and the second request for A stops
    // here.
    if (e.busy)
        throw GenICam::LogicalErrorException("Reference cycle in the document: expression '" + name + "' of node '" +
                                             owner_->name() + "' uses itself");
    // Comes before busy is set and outside the try: if the depth check throws, there is no mark to
    // clear and no level to leave.
    CallGuard::enter(owner_->name());
    e.busy = true;
    try {
        const Number value = evaluate(e.formula, mode, ignoreCache, extra);
        e.busy = false;
        CallGuard::leave();
        return value;
    } catch (...) {
        // Without this reset, one failed read would make each later use of the expression look
        // like a cycle.
        e.busy = false;
        CallGuard::leave();
        throw;
    }
}

Number FormulaVariables::evaluate(const Formula& formula, Formula::Mode mode, bool ignoreCache,
                                  const std::map<std::string, Number>& extra) const {
    return formula.evaluate(
        [&](const std::string& n, Number& value) { return lookup(n, mode, ignoreCache, extra, value); }, mode);
}

} // namespace impl
} // namespace GenApi
