#pragma once
// Where a node's value lives: a value held in the node map (Value), another node (pValue), or
// one of several values or nodes chosen by an index node (pIndex with ValueIndexed,
// pValueIndexed, ValueDefault and pValueDefault).

#include "core/Links.h"
#include "core/Props.h"

#include <GenApi/Types.h>

#include <deque>

namespace GenApi {
namespace impl {

class LoadContext;
class NodeBase;

class ValueSource {
public:
    enum class Kind { None, Local, Pointer, Indexed };

    /// Reads the elements; isFloat selects how constants are parsed.
    void load(NodeBase& owner, const Props& props, LoadContext& ctx, bool isFloat);

    Kind kind() const { return kind_; }
    bool defined() const { return kind_ != Kind::None; }
    /// The node that holds the value now (pValue or the indexed node), or null for a value in the node map.
    NodeBase* target(bool ignoreCache) const;
    /// The pValue node, or null.
    NodeBase* pointer() const { return pValue_.node; }

    EAccessMode accessMode() const;
    Number read(bool ignoreCache) const;
    /// Writes the value; a value held in the node map (also a constant of an index table)
    /// invalidates the owner's dependents.
    void write(const Number& value, bool verify);

private:
    struct Indexed {
        int64_t index = 0;
        NumProp value;
    };
    const NumProp* selected(bool ignoreCache) const;
    template <class Self>
    static auto select(Self& self, bool ignoreCache) -> decltype(&self.default_);

    NodeBase* owner_ = nullptr;
    Kind kind_ = Kind::None;
    Number local_;
    Ref pValue_;
    Ref pIndex_;
    std::deque<Indexed> indexed_;
    NumProp default_;
};

} // namespace impl
} // namespace GenApi
