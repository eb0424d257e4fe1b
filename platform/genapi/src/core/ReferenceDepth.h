#pragma once
// The depth of each node's chain of inputs, found once the document is resolved, so that a node
// whose references nest deeper than the call bound is refused at once instead of after the
// nested calls.

#include <memory>
#include <vector>

namespace GenApi {
namespace impl {

class NodeBase;

/// Sets NodeBase::referenceDepth of every node (0 for nodes that reach a reference cycle).
void computeReferenceDepths(const std::vector<std::unique_ptr<NodeBase>>& nodes);

} // namespace impl
} // namespace GenApi
