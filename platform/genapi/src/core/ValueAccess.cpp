#include "core/ValueAccess.h"

#include "core/NodeBase.h"

#include <GenApi/IBoolean.h>
#include <GenApi/IEnumeration.h>
#include <GenApi/IFloat.h>
#include <GenApi/IInteger.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace GenApi {
namespace impl {

namespace {
[[noreturn]] void noValue(NodeBase* node) {
    throw GenICam::LogicalErrorException("Node '" + node->name() + "' has no numeric value");
}
} // namespace

Number readNumber(NodeBase* node, bool ignoreCache) {
    if (auto* i = dynamic_cast<IInteger*>(node)) return Number::ofInt(i->GetValue(false, ignoreCache));
    if (auto* f = dynamic_cast<IFloat*>(node)) return Number::ofFloat(f->GetValue(false, ignoreCache));
    if (auto* b = dynamic_cast<IBoolean*>(node)) return Number::ofInt(b->GetValue(false, ignoreCache) ? 1 : 0);
    if (auto* e = dynamic_cast<IEnumeration*>(node)) return Number::ofInt(e->GetIntValue(false, ignoreCache));
    noValue(node);
}

int64_t readInt(NodeBase* node, bool ignoreCache) {
    const Number n = readNumber(node, ignoreCache);
    return n.isFloat ? roundToInt(n.d) : n.i;
}

double readFloat(NodeBase* node, bool ignoreCache) { return readNumber(node, ignoreCache).asDouble(); }

bool isFloatNode(NodeBase* node) { return dynamic_cast<IFloat*>(node) != nullptr; }

bool isReadable(const NodeBase* node) {
    const EAccessMode mode = node->GetAccessMode();
    return mode == RO || mode == RW;
}

void writeInt(NodeBase* node, int64_t value, bool verify) {
    if (auto* i = dynamic_cast<IInteger*>(node)) return i->SetValue(value, verify);
    if (auto* f = dynamic_cast<IFloat*>(node)) return f->SetValue(static_cast<double>(value), verify);
    if (auto* b = dynamic_cast<IBoolean*>(node)) return b->SetValue(value != 0, verify);
    if (auto* e = dynamic_cast<IEnumeration*>(node)) return e->SetIntValue(value, verify);
    noValue(node);
}

void writeFloat(NodeBase* node, double value, bool verify) {
    if (auto* f = dynamic_cast<IFloat*>(node)) return f->SetValue(value, verify);
    writeInt(node, roundToInt(value), verify);
}

Number readNumber(const NumProp& prop, bool ignoreCache) {
    if (prop.ref.set()) return readNumber(prop.ref.node, ignoreCache);
    return prop.value;
}

int64_t readInt(const NumProp& prop, bool ignoreCache) {
    const Number n = readNumber(prop, ignoreCache);
    return n.isFloat ? roundToInt(n.d) : n.i;
}

double readFloat(const NumProp& prop, bool ignoreCache) { return readNumber(prop, ignoreCache).asDouble(); }

int64_t intMin(NodeBase* node) {
    if (auto* i = dynamic_cast<IInteger*>(node)) return i->GetMin();
    if (auto* f = dynamic_cast<IFloat*>(node)) return roundToInt(std::ceil(f->GetMin()));
    return std::numeric_limits<int64_t>::min();
}

int64_t intMax(NodeBase* node) {
    if (auto* i = dynamic_cast<IInteger*>(node)) return i->GetMax();
    if (auto* f = dynamic_cast<IFloat*>(node)) return roundToInt(std::floor(f->GetMax()));
    return std::numeric_limits<int64_t>::max();
}

int64_t intInc(NodeBase* node) {
    if (auto* i = dynamic_cast<IInteger*>(node)) return i->GetInc();
    return 1;
}

double floatMin(NodeBase* node) {
    if (auto* f = dynamic_cast<IFloat*>(node)) return f->GetMin();
    if (auto* i = dynamic_cast<IInteger*>(node)) return static_cast<double>(i->GetMin());
    return -DBL_MAX;
}

double floatMax(NodeBase* node) {
    if (auto* f = dynamic_cast<IFloat*>(node)) return f->GetMax();
    if (auto* i = dynamic_cast<IInteger*>(node)) return static_cast<double>(i->GetMax());
    return DBL_MAX;
}

int64_t roundToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::llround(value));
}

} // namespace impl
} // namespace GenApi
