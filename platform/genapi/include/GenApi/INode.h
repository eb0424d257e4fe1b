#pragma once

#include <GenApi/IBase.h>

namespace GenApi {

struct INodeMap;

/// A node of a node map: identity, documentation, access and the principal interface it offers.
struct INode : virtual IBase {
    virtual gcstring GetName(bool fullQualified = false) const = 0;
    virtual ENameSpace GetNameSpace() const = 0;
    virtual EVisibility GetVisibility() const = 0;
    virtual gcstring GetToolTip() const = 0;
    virtual gcstring GetDescription() const = 0;
    virtual gcstring GetDisplayName() const = 0;
    virtual gcstring GetDeviceName() const = 0;
    virtual EInterfaceType GetPrincipalInterfaceType() const = 0;
    virtual bool IsFeature() const = 0;
    virtual ECachingMode GetCachingMode() const = 0;
    virtual int64_t GetPollingTime() const = 0;
    virtual void InvalidateNode() = 0;
    virtual void ImposeAccessMode(EAccessMode mode) = 0;
    virtual void ImposeVisibility(EVisibility visibility) = 0;
    /// Nodes this node refers to (values, limits, selectors, features, ...).
    virtual void GetChildren(NodeList_t& children) const = 0;
    /// Nodes that refer to this node.
    virtual void GetParents(NodeList_t& parents) const = 0;
    virtual INodeMap* GetNodeMap() const = 0;
};

} // namespace GenApi
