#pragma once
// Base of the node kinds that offer a value interface I (IInteger, IFloat, ...).

#include "core/NodeBase.h"

namespace GenApi {
namespace impl {

template <class I>
class ValueNode : public NodeBase, public virtual I {
public:
    using NodeBase::NodeBase;
    INode* GetNode() override { return this; }
    bool IsValueCacheValid() const override { return false; }
};

} // namespace impl
} // namespace GenApi
