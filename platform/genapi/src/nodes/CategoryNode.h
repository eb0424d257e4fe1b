#pragma once
// Category: a group of features (pFeature).

#include "core/ValueNode.h"

#include <GenApi/ICategory.h>

namespace GenApi {
namespace impl {

class CategoryNode : public ValueNode<ICategory> {
public:
    using ValueNode<ICategory>::ValueNode;

    EInterfaceType GetPrincipalInterfaceType() const override { return intfICategory; }
    void GetFeatures(FeatureList_t& features) const override;
    gcstring ToString(bool, bool) override { return gcstring(); }
    void FromString(const gcstring&, bool) override;
    void load(const Props& props, LoadContext& ctx) override;

protected:
    EAccessMode ownAccessMode() const override { return RO; }

private:
    RefList features_;
};

} // namespace impl
} // namespace GenApi
