#pragma once
// Register nodes over the same bytes of a port: the entries of a struct register, and register
// nodes at fixed places whose bytes overlap, which real documents do not always link (a bit
// field of one register defined in several MaskedIntReg nodes, or a register beside its fields).
// The nodes of one group share one list, so that a write of one drops what the others cache.

#include <memory>
#include <vector>

namespace GenApi {
namespace impl {

class NodeBase;

/// Forms the groups: the given groups (struct registers) joined with every register node at a
/// fixed place of a port whose bytes overlap those of another; gives each member its group.
void linkSharedRegisters(const std::vector<std::unique_ptr<NodeBase>>& nodes,
                         const std::vector<std::vector<NodeBase*>>& groups);

} // namespace impl
} // namespace GenApi
