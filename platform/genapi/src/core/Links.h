#pragma once
// References from one node to others, and numeric properties given as constants or as nodes.

#include "formula/Formula.h"

#include <deque>
#include <string>

namespace GenApi {
namespace impl {

class NodeBase;

/// A reference by name, resolved after the whole document is read.
struct Ref {
    std::string name;
    NodeBase* node = nullptr;
    bool set() const { return node != nullptr; }
};

/// Stable storage: the loader keeps pointers to the references until it resolves them.
using RefList = std::deque<Ref>;

/// A number given either as a constant (Value, Min, ...) or by a node (pValue, pMin, ...).
struct NumProp {
    bool constant = false;
    Number value;
    Ref ref;
    bool present() const { return constant || !ref.name.empty(); }
};

enum class LinkKind {
    Value,       // the owner reads the target: a change of the target invalidates the owner
    Invalidator, // pInvalidator: a change of the target invalidates the owner
    Selected,    // pSelected: a change of the owner invalidates the target
    Feature,     // pFeature of a category: no invalidation
    Plain,       // other references (the port of a register): no invalidation
};

} // namespace impl
} // namespace GenApi
