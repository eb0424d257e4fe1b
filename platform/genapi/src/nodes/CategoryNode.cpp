#include "nodes/CategoryNode.h"

#include "core/LoadContext.h"

namespace GenApi {
namespace impl {

void CategoryNode::load(const Props& props, LoadContext& ctx) {
    NodeBase::load(props, ctx);
    for (pugi::xml_node c : props.all("pFeature")) {
        features_.push_back(Ref{Props::trimmed(c), nullptr});
        ctx.link(this, features_.back(), LinkKind::Feature);
    }
}

void CategoryNode::GetFeatures(FeatureList_t& features) const {
    features.clear();
    for (const Ref& r : features_)
        if (auto* v = dynamic_cast<IValue*>(r.node)) features.push_back(v);
}

void CategoryNode::FromString(const gcstring&, bool) {
    throw GenICam::AccessException("Node '" + name_ + "' is a category and cannot be written");
}

} // namespace impl
} // namespace GenApi
