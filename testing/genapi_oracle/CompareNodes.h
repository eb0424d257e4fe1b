#pragma once
// Every node of a document compared in both engines: value, access mode, limits and the
// available entries of enumerations.

#include "OracleSupport.h"

#include <set>
#include <string>

namespace qztest {

/// Differences a document may show beyond those every document allows (see compareEveryNode).
struct NodeAllowances {
    /// Integer nodes whose limits this layer computes its own way, not compared: an IntConverter
    /// converts the limits of its pValue node (Aravis gives the whole int64 range), an Integer
    /// chosen by a selector (pIndex) gives the whole range (Aravis the selected register's).
    std::set<std::string> ownLimits;
    /// A node that is not available here because a node it refers to cannot be read (a selector
    /// that is not implemented, say) may read in Aravis.
    bool unreadableInputs = false;
    /// The access mode of a write-only node is not compared.
    bool writeOnlyAccess = false;
    /// The entries of an enumeration whose availability reads a chunk are not compared while
    /// Aravis fails to list them without chunk data ("Buffer not found").
    bool chunkEntries = false;
};

/// Compares every node the document names in both engines and returns the number of nodes whose
/// values were compared. Not compared by name: the enumeration entries (their availability is
/// compared through the enumeration's list) and the nodes this layer names itself, the nodes a
/// document defines without a name inside another ("_Embedded" and a number), which Aravis cannot
/// be asked for. Every document allows that Aravis reads write-only registers (here they are not
/// readable), that it reports nodes it cannot read (registers without a pPort, chunk registers
/// without a chunk) as available where they are not available here, and that it fails some
/// limits (GetInc of formula and bit-field nodes): limits are compared where Aravis answers.
int compareEveryNode(TwoEngines& engines, const NodeAllowances& allowances = {});

} // namespace qztest
