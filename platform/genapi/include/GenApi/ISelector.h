#pragma once

#include <GenApi/INode.h>

namespace GenApi {

/// Selector relations of a feature (pSelected).
struct ISelector : virtual IBase {
    virtual bool IsSelector() const = 0;
    virtual void GetSelectedFeatures(FeatureList_t& selected) const = 0;
    virtual void GetSelectingFeatures(FeatureList_t& selecting) const = 0;
};

} // namespace GenApi
