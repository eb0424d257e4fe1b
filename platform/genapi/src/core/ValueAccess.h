#pragma once
// Reading and writing another node's value through whatever interface it has, as the
// value-carrying references of a document (pValue, pMin, pVariable, pIndex, ...) need.

#include "core/Links.h"

#include <GenApi/Types.h>

namespace GenApi {
namespace impl {

class NodeBase;

/// Integer nodes give integers, float nodes doubles, booleans 0 or 1, enumerations their integer value.
Number readNumber(NodeBase* node, bool ignoreCache);
int64_t readInt(NodeBase* node, bool ignoreCache);
double readFloat(NodeBase* node, bool ignoreCache);
void writeInt(NodeBase* node, int64_t value, bool verify);
void writeFloat(NodeBase* node, double value, bool verify);
/// True when the node delivers floating-point values.
bool isFloatNode(NodeBase* node);
/// True when the node's value can be read now (access mode RO or RW).
bool isReadable(const NodeBase* node);

Number readNumber(const NumProp& prop, bool ignoreCache);
int64_t readInt(const NumProp& prop, bool ignoreCache);
double readFloat(const NumProp& prop, bool ignoreCache);

/// Limits of a node: the integer or float limits of its interface, or the widest range.
int64_t intMin(NodeBase* node);
int64_t intMax(NodeBase* node);
int64_t intInc(NodeBase* node);
double floatMin(NodeBase* node);
double floatMax(NodeBase* node);

/// Rounds to the nearest integer, saturating at the int64 range (NaN gives 0).
int64_t roundToInt(double value);

} // namespace impl
} // namespace GenApi
