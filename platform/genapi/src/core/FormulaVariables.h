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
    void load(NodeBase& owner, const Props& props, LoadContext& ctx);
    /// Parses a formula of the node; every name it uses must be bound here or be one of the extra names.
    Formula parse(const std::string& text, const std::vector<std::string>& extraNames) const;

    /// Evaluates with the bound names plus the extra values (TO, FROM of converters).
    Number evaluate(const Formula& formula, Formula::Mode mode, bool ignoreCache,
                    const std::map<std::string, Number>& extra = {}) const;

private:
    struct Variable {
        std::string name;
        Ref ref;
    };
    void check(const Formula& f, const std::vector<std::string>& extraNames) const;
    bool lookup(const std::string& name, Formula::Mode mode, bool ignoreCache,
                const std::map<std::string, Number>& extra, Number& value) const;

    NodeBase* owner_ = nullptr;
    std::deque<Variable> variables_;
    std::map<std::string, Number> constants_;
    std::map<std::string, Formula> expressions_;
};

} // namespace impl
} // namespace GenApi
