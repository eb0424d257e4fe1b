/*
 * Hands out its features through a list the caller passes in.
 */
#pragma once

#include <GenApi/IValue.h>

namespace GenApi {

struct ICategory : virtual IValue {
    virtual void GetFeatures(FeatureList_t& features) const = 0;
};

} // namespace GenApi
